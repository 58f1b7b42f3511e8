// Process records laid out by hand for the collision and geometry tests:
// a small process table in a fresh image, graphs made in the test, and the
// built-ins called directly as process `id`.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "library/builtins.h"
#include "render/layers.h"
#include "runtime/image_layout.h"
#include "runtime/scheduler.h"
#include "tests/library/direct_call.h"
#include "tests/render/render_fixture.h"

namespace collisiontest {

using namespace rendertest;

// What a test sets in a process record.
struct Proc {
    int32_t type = 2, graph = 1, x = 0, y = 0;
    int32_t flags = 0, scale = 100, rotation = 0;
    int32_t status = ST_ALIVE, space = 0, plane_mask = 0, file = 0, denominator = 0, angle_table = 0;
};

class ProcessTable : public RenderTest {
   protected:
    static constexpr int32_t FIRST = 200001;  // init process record
    static constexpr int32_t REC = 40;

    void SetUp() override {
        RenderTest::SetUp();
        saved_ = {id_init, id_start, id_end, iloc_len, id};
        id_init = FIRST;
        id_start = FIRST + REC;
        id_end = id_start;
        iloc_len = REC;
        std::memset(mem + FIRST, 0, sizeof(int32_t) * REC * 400);
        mem[id_init] = id_init;
        mem[id_start] = id_start;
        mem[id_start + L_status] = ST_ALIVE;
        mem[id_start + L_type_code] = 1;
        for (auto& s : iscroll) s = {};
    }
    void TearDown() override {
        id_init = saved_[0];
        id_start = saved_[1];
        id_end = saved_[2];
        iloc_len = saved_[3];
        id = saved_[4];
        for (auto& s : iscroll) s = {};
        RenderTest::TearDown();
    }

    // A new record after the last one, holding `p`.
    int32_t spawn(const Proc& p) {
        int32_t a = id_end + REC;
        id_end = a;
        set(a, p);
        return a;
    }
    static void set(int32_t a, const Proc& p) {
        mem[a + L_self_id] = a;
        mem[a + L_search_cursor] = mem[a + L_search_type] = 0;  // a new search
        mem[a + L_type_code] = p.type;
        mem[a + L_status] = p.status;
        mem[a + L_coord_space] = p.space;
        mem[a + L_pos_x] = p.x;
        mem[a + L_pos_y] = p.y;
        mem[a + L_graphic] = p.graph;
        mem[a + L_draw_flags] = p.flags;
        mem[a + L_scale] = p.scale;
        mem[a + L_rotation] = p.rotation;
        mem[a + L_graphic_file] = p.file;
        mem[a + L_angle_table] = p.angle_table;
        mem[a + L_plane_mask] = p.plane_mask;
        mem[a + L_coord_denominator] = p.denominator;
    }

    // collision(type) called by process `caller`.
    static int32_t collision(int32_t caller, int32_t type) {
        id = caller;
        return qortest::call_builtin(bi_collision, {type});
    }
    static int32_t collision_silenced(int32_t caller, int32_t type) {
        id = caller;
        return qortest::call_silenced(bi_collision, {type});
    }

    // A graph with any number of control points (x, y pairs).
    void add_graph_points(int32_t file, int32_t code, const Pic& p, const std::vector<std::pair<int, int>>& points) {
        uint8_t* r = add_graph(file, code, p);
        // add_graph made a record without points; make one with them.
        uint8_t* with = alloc_map_record(p.w, p.h, int32_t(points.size()));
        for (size_t i = 0; i < points.size(); i++) {
            uint16_t pt[2] = {uint16_t(points[i].first), uint16_t(points[i].second)};
            std::memcpy(graph_points(with) + 4 * i, pt, 4);
        }
        std::memcpy(graph_pixels(with), p.px.data(), p.px.size());
        free_map_record(r);
        g[file].code_table[code] = with;
    }

   private:
    std::vector<int32_t> saved_;
};

// A solid w x h graph of colour c.
inline Pic solid(int32_t w, int32_t h, uint8_t c = 9) {
    Pic p;
    p.w = w;
    p.h = h;
    p.px.assign(size_t(w) * size_t(h), c);
    return p;
}

}  // namespace collisiontest
