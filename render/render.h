// The renderer: sprite blitter, clipping regions and frame composition.
//
// Every blit writes through the target globals `copia`, `vga_an`, `vga_al`
// (owned by video/video.h); `put_sprite` points them at another buffer for
// the duration of one call and puts them back before it returns.
#pragma once

#include <cstdint>

#include "render/layers.h"

namespace qor {

// Clip rectangle of the current blit: x0, y0 inclusive, x1, y1 exclusive.
extern int32_t clipx0, clipy0, clipx1, clipy1;
// Drawn box of the last blit that reached a worker: the unclipped box of the
// transformed graph, inclusive on all four sides (x1s = -1: none).
extern int32_t x0s, y0s, x1s, y1s;
// Each blit also sets `max_grf`, the bound of graph codes, which belongs to
// the graphic store (graphics/graphic_store.h).

// Clipping regions: x0, y0 inclusive, x1, y1 exclusive, screen pixels.
struct Region {
    int32_t x0, x1, y0, y1;
};
constexpr int REGION_COUNT = 32;
extern Region region[REGION_COUNT];

// Every region becomes the whole screen (start-up).
void init_regions();
// Region `n` becomes the whole current screen (a change of video mode
// does this for region 0).
void reset_region_to_screen(int n);

// Draws graph `graph` of file `file` into `buffer` (`width` x `height`) with
// its reference point at (x, y). `region` 0..31 clips to that region clamped
// to the buffer; any other number to the whole buffer. Raises errors 109,
// 110, 111 and 121 (and draws nothing then).
void put_sprite(int32_t file, int32_t graph, int32_t x, int32_t y, int32_t angle, int32_t size,
                int32_t flags, int32_t region_n, uint8_t* buffer, int32_t width, int32_t height);
// Draws the graph of process `ide`; never raises an error. Ends with
// `save_region` (its saved box) for screen processes.
void pinta_sprite();

// The workers. They read the clip rectangle and write the target globals.
// Flags: bit 0 mirror horizontally, bit 1 vertically, bit 2 see-through.
void sp_normal(const uint8_t* pixels, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t flags);
void sp_cortado(const uint8_t* pixels, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t flags);
void sp_escalado(const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                 int32_t size, int32_t flags);
void sp_rotado(const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
               int32_t angle, int32_t size, int32_t flags);

// One span of a rotated graph: texture coordinates in 16.16 graph pixels
// step from (ua, va) to (ub, vb) over `len`; pixel = pixels[(v>>16)*w +
// (int16)(u>>16)]. `sp_scan` and `sp_scang` write len + 1 pixels; the `c`
// forms write count + 1 pixels after advancing the coordinates `skip` steps.
// The `g` forms mix through `ghost`; the others skip colour 0.
void sp_scan(uint8_t* dst, int16_t len, const uint8_t* pixels, int32_t w, int32_t ua, int32_t va, int32_t ub,
             int32_t vb);
void sp_scang(uint8_t* dst, int16_t len, const uint8_t* pixels, int32_t w, int32_t ua, int32_t va, int32_t ub,
              int32_t vb);
void sp_scanc(uint8_t* dst, int16_t len, int16_t count, int16_t skip, const uint8_t* pixels, int32_t w,
              int32_t ua, int32_t va, int32_t ub, int32_t vb);
void sp_scancg(uint8_t* dst, int16_t len, int16_t count, int16_t skip, const uint8_t* pixels, int32_t w,
               int32_t ua, int32_t va, int32_t ub, int32_t vb);

// Optional replacement of the drawing part of `pinta_sprite`. Nothing in
// the runtime installs one; null means the blitter draws itself.
using PutSpriteHook = void (*)(const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx,
                               int32_t cy, int32_t angle, int32_t size, int32_t flags);
extern PutSpriteHook putsprite;

// Frame composition. Called once per frame after every process ran:
// restores the background, draws every layer in depth order, updates the
// palette, presents `copia` and records the dirty rectangles.
void frame_end();
// Folds the drawn box of the last blit into process `ide`'s saved box.
void save_region();
// Draws the processes living in scroll plane `snum` (after its picture).
void pinta_sprites_scroll();

// Optional hooks of the composition, called at fixed points when set.
// Nothing in the runtime installs them. `background_to_buffer` replaces the
// background restore; `buffer_to_video` replaces the whole presentation.
using RenderHook = void (*)();
extern RenderHook background_to_buffer, pre_process_buffer, post_process_buffer, buffer_to_video,
    post_process_scroll;

}  // namespace qor
