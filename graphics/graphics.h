// Graphics resources: the graphic store, fonts, palettes and colour tables.
#pragma once

#include "graphics/colour_tables.h"
#include "graphics/fonts.h"
#include "graphics/graphic_store.h"
#include "graphics/palette.h"
