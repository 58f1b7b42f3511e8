// Where a process's graph lies once mirrored, scaled and rotated: the
// transform read from its record, its bounding box, and the pixel-exact
// overlap test of a graph against a mask. Shared by collision, out_region
// and get_real_point.
#pragma once

#include <cstdint>

#include "render/quad_walk.h"

namespace qor {

// What the blitter would draw for a process.
struct SpriteTransform {
    const uint8_t* pixels;
    int32_t w, h, cx, cy;           // graph size and reference point
    int32_t x, y;                   // position, divided by coord_denominator
    int32_t flags, scale, rotation;  // rotation 0 when an angle table chose the graph
};

enum class Resolved {
    ok,
    no_graph,  // file, code or graph missing (an error was raised when asked)
    gave_up,   // an angle table whose count is outside 1..256: no error
};

// The last graph a run of silent lookups found: candidates of one type
// mostly share their graph. Valid for one built-in call (nothing loads or
// unloads graphs during it).
struct GraphMemo {
    int32_t file = -1, code = 0;
    const uint8_t* rec = nullptr;
    int32_t w = 0, h = 0, cx = 0, cy = 0;
    double far = 0;  // distance from the reference point to the farthest corner
};

// Reads process p's transform. With `report` the graph lookup raises
// errors 109, 110, 111 and 121; without, it fails silently (through
// `memo` when given). An angle table chooses the graph as the blitter does
// and writes draw_flags back.
Resolved resolve_transform(int32_t p, SpriteTransform& t, bool report, GraphMemo* memo = nullptr);

// An inclusive box in 64 bits: boxes of huge or far graphs do not wrap.
struct Box64 {
    int64_t x0, y0, x1, y1;
};

// The four screen corners of a rotated graph, exactly as the rotated blit
// computes them, and their bounding box (not held to 16 bits).
void sp_size(quad::Quad& q, Box64& box, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
             int32_t angle, int32_t size, int32_t flags);

// Bounding box of a transform: rotated through sp_size (leaving the
// corners in q), else the natural-size or scaled box.
Box64 transform_box(const SpriteTransform& t, quad::Quad& q);

// A mask: the caller's graph drawn into a zero-filled buffer whose pixel
// (0, 0) lies at screen (ox, oy).
struct Mask {
    const uint8_t* px;
    int32_t w, h;
    int32_t ox, oy;
};

// Draws t into a zero-filled w x h buffer whose top-left is screen (ox, oy),
// through the blitter (rotated graphs are drawn opaque).
void put_collision(const SpriteTransform& t, uint8_t* buffer, int32_t w, int32_t h, int32_t ox, int32_t oy);

// Walks the pixels the blitter would write for t over the mask (q holds
// the corners of a rotated t) and answers whether one of them is opaque
// in both the graph and the mask.
bool test_collision(const SpriteTransform& t, const quad::Quad& q, const Mask& m);

}  // namespace qor
