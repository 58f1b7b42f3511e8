// Checks of an AIFF song's header that SDL_mixer's reader takes on trust.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// True when the data start as an AIFF file ("FORM" ... "AIFF").
bool is_aiff(const uint8_t* data, size_t size);

// Why the AIFF file must not be handed to SDL_mixer, or nullptr when it
// may: its format must be one SDL's converter takes (see wav_limits.h).
const char* aiff_unsafe_reason(const uint8_t* data, size_t size);

}  // namespace qor
