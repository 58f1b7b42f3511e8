// Scroll planes: the layers behind `iscroll`, their ring buffers and the
// operations the drawers, the camera and the built-ins share.
//
// A layer's picture lives in a w x h buffer used as a torus: view pixel
// (j, k) of the window is buffer pixel ((ox + j) mod w, (oy + k) mod h).
// Invariant: view row k equals graph row (y + k) mod H read from column
// x mod W onwards, continuing at column 0 (x, y the layer's position, W x H
// the graph). A move of dx columns then only moves the origin and writes
// the dx columns that come into view (the same for rows), so scrolling
// costs in proportion to the distance moved. Each buffer row is stored
// twice, side by side (2w bytes), so every view row is one contiguous run
// of w bytes starting at column ox: one block copy to draw it.
#pragma once

#include <cstdint>

#include "render/layers.h"

namespace qor {

struct ScrollLayer {
    uint8_t* buffer = nullptr;          // 2w * h bytes while the plane is on
    const uint8_t* pixels = nullptr;    // the graph's pixels
    const uint8_t* record = nullptr;    // the graph, file and code it was started with
    int32_t file = 0, code = 0;
    int32_t gw = 0, gh = 0;             // the graph's size
    bool wrap_x = false, wrap_y = false;
    int32_t x = 0, y = 0;               // position: graph pixel at the window's top-left
    int32_t ox = 0, oy = 0;             // torus origin of view pixel (0, 0)
};

// What a plane owns besides its `iscroll` record: layer 0 the foreground,
// layer 1 the background of a two-layer plane.
struct ScrollPlane {
    ScrollLayer layer[2];
    uint32_t generation = 0;  // graph_generation when its graphs were last checked
};
extern ScrollPlane scroll_plane[PLANE_COUNT];

// Redraws `layer` of plane `snum` completely at (x, y), clamped by its
// wrap flags, and copies its position into the scroll record.
void set_scroll(int32_t layer, int64_t x, int64_t y);
// Moves `layer` of plane `snum` by (dx, dy): incrementally when the clamped
// move is at most half the window in both directions, else by set_scroll.
void move_scroll(int32_t layer, int64_t dx, int64_t dy);
// Brings plane `snum` up to date before it is drawn (camera or the
// positions the game wrote); layers 0 moves only the foreground, 1 both.
void mover_scroll(int32_t layers);
// Removes the processes that no plane shows any more.
void kill_invisible();

// Whether plane n's graphs are still loaded. A game may unload them while
// the plane is on: the plane then turns off (its processes stay, undrawn,
// until the game starts or stops the plane), rather than reading freed
// pixels.
bool scroll_graphs_loaded(int32_t n);
// Frees a plane's buffers and forgets its graphs.
void release_scroll_plane(int32_t n);
// Copies the position of `layer` of plane `snum` into its pair of scroll
// record words (and the foreground's into `iscroll`).
void publish_scroll_position(int32_t layer);

// The position a layer may take in one direction: free on a repeating
// layer (wrapped into 32 bits), else clamped into 0 .. graph - window.
int32_t clamp_position(int64_t p, bool wraps, int32_t graph, int32_t window);

}  // namespace qor
