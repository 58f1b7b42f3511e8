// Mode-7 planes: a flat map seen in perspective from a camera process,
// and the processes standing on it.
#pragma once

#include <cstdint>

#include "render/layers.h"

namespace qor {

// What a plane points at besides its `im7` record. It owns nothing: the
// graphs must stay loaded while the plane is on.
struct Mode7Plane {
    const uint8_t* map = nullptr;
    const uint8_t* pattern = nullptr;  // shown outside the map, or none
    int32_t mw = 0, mh = 0;            // map size
    int32_t pw = 0, ph = 0;            // pattern size, powers of two
    // The graphs it was started with, checked again when graph_generation
    // moves: a plane whose graphs the game unloaded turns off.
    const uint8_t* map_record = nullptr;
    const uint8_t* pattern_record = nullptr;
    int32_t file = 0, map_code = 0, pattern_code = 0;
    uint32_t generation = 0;
};
extern Mode7Plane m7_plane[PLANE_COUNT];

// The floor of plane n seen from (mx, my) (16.16 map pixels; my is the
// camera's own y), height `h` (camera height * 16384) and angle index ai
// (0..4096 into the sine tables).
void pinta_modo7(int32_t n, int32_t mx, int32_t h, int32_t my, int32_t ai);
// Projects, orders and draws the processes of plane n for a camera at
// (mx, my) in 16.16 map pixels looking at angle theta (radians).
void pinta_sprites_m7(int32_t n, int32_t mx, int32_t my, float theta);

// Optional pass between the floor and the processes; nothing in the
// runtime installs it.
using Mode7Hook = void (*)();
extern Mode7Hook post_process_m7;

}  // namespace qor
