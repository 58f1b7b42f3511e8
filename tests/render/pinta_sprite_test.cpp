// pinta_sprite: the process's own graph, angle tables, position divisor,
// clip choice, the saved box, and the sprite pass of a scroll plane.
#include "runtime/image_layout.h"
#include "runtime/scheduler.h"
#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

// Tests pinta_sprite and pinta_sprites_scroll against process records in mem. The fixture builds a
// fresh record at P before each test. draw() names the record in ide and calls pinta_sprite, which
// reads the record's locals (graph, position, rotation, scale, flags, angle table, clip region,
// coordinate space) and draws into the Target that screen() aims at. Pixels are checked against
// the reference models in render_fixture.h, or else the putsprite hook records the arguments of
// each draw. PlaneSprites puts four records in place of the process table for the scroll-plane
// pass.
constexpr int32_t P = 200001;     // a process record, away from everything else
constexpr int32_t TABLE = 210000;  // an angle table

class PintaSprite : public RenderTest {
   protected:
    // RenderTest::SetUp must run first, because it allocates mem and process(P) then writes into
    // it; snum is saved and every iscroll entry is cleared so plane tests leave nothing behind.
    void SetUp() override {
        RenderTest::SetUp();
        process(P);
        saved_snum_ = snum;
        for (auto& s : iscroll) s = {};
    }
    void TearDown() override {
        snum = saved_snum_;
        for (auto& s : iscroll) s = {};
        RenderTest::TearDown();
    }
    // A fresh screen process record at p.
    static void process(int32_t p) {
        // Zeroes the FIXED_LOCAL_WORDS fixed words, then sets what a drawable record needs: its
        // own id, the alive status, scale 100 for natural size, and box_x1 of -1, which the tests
        // read as no saved box.
        std::memset(mem + p, 0, FIXED_LOCAL_WORDS * sizeof(int32_t));
        mem[p + L_self_id] = p;
        mem[p + L_status] = ST_ALIVE;
        mem[p + L_scale] = 100;
        mem[p + L_box_x1] = -1;
    }
    // Returns a reference into mem, so one call both sets and reads a field of P or of any other
    // record.
    static int32_t& local(int32_t field, int32_t p = P) { return mem[p + field]; }
    // pinta_sprite takes its process from ide, so ide must name the record before the call.
    static void draw(int32_t p = P) {
        ide = p;
        pinta_sprite();
    }
    // A screen of its own as the blitter's target.
    void screen(Target& t) {
        // The clip covers the whole target; init_regions runs after aim_at, once vga_an and vga_al
        // hold the target's size.
        aim_at(t, {0, 0, t.w, t.h});
        init_regions();
    }
    int32_t saved_snum_ = 0;
};

TEST_F(PintaSprite, DrawsTheProcessGraphAndSavesItsBox) {
    Pic pic = numbered(6, 4, [](int x, int y) { return x == 4 && y == 1; });
    add_graph(3, 12, pic, 1, 1);
    Target got(40, 30), want(40, 30);
    screen(got);
    local(L_graphic_file) = 3;
    local(L_graphic) = 12;
    local(L_pos_x) = 20;
    local(L_pos_y) = 10;
    local(L_draw_flags) = 2 | 0x100;  // bits above 2 are ignored
    draw();
    model_natural(want, pic, 20, 10, 1, 1, 2, {0, 0, 40, 30});
    EXPECT_SAME_PIXELS(got, want);
    // Worked: bit 1 mirrors vertically, so the reference row becomes 4 - 1 - 1 = 2; x0 = 20 - 1 =
    // 19, y0 = 10 - 2 = 8, and the inclusive far corner is (19 + 6 - 1, 8 + 4 - 1) = (24, 11).
    EXPECT_EQ((Box{local(L_box_x0), local(L_box_y0), local(L_box_x1), local(L_box_y1)}), (Box{19, 8, 24, 11}));
}

// Rotation is in thousandths of a degree, since the model divides by 57295.77951 to get radians,
// and scale is in percent: 30000 is 30 degrees and 80 is 80 percent.
TEST_F(PintaSprite, TransformsFollowRotationAndScale) {
    Pic pic = numbered(7, 5);
    add_graph(0, 4, pic, 3, 2);
    struct Case {
        int32_t rotation, scale;
    } const cases[] = {{0, 150}, {30000, 100}, {-120000, 80}};
    for (const Case& c : cases) {
        Target got(40, 30), want(40, 30);
        screen(got);
        local(L_graphic) = 4;
        local(L_pos_x) = 18;
        local(L_pos_y) = 14;
        local(L_rotation) = c.rotation;
        local(L_scale) = c.scale;
        draw();
        // Any non-zero rotation is checked against the edge-walk model, scale included; rotation 0
        // with a scale other than 100 goes to the sampling model.
        if (c.rotation)
            model_rotated(want, pic, 18, 14, 3, 2, c.rotation, c.scale, 0, {0, 0, 40, 30});
        else
            model_scaled(want, pic, 18, 14, 3, 2, c.scale, 0, {0, 0, 40, 30});
        EXPECT_SAME_PIXELS(got, want) << "rotation " << c.rotation << " scale " << c.scale;
    }
}

TEST_F(PintaSprite, AngleTablesChooseTheGraphBySector) {
    // Four sectors centred on 0, 90, 180 and 270 degrees; graphs of one
    // colour each, except the mirrored one, which is asymmetric.
    for (int32_t code : {1, 2, 3}) add_graph(0, code, numbered(1, 1, nullptr), 0, 0);
    // Writes colour 100 + code into each 1x1 graph's record at GRAPH_HEADER + 4, so graphs 1, 2
    // and 3 show 101, 102 and 103, as the cases expect.
    for (int32_t code : {1, 2, 3}) g[0].code_table[code][GRAPH_HEADER + 4] = uint8_t(100 + code);
    Pic seven = numbered(3, 1);
    add_graph(0, 7, seven, 0, 0);
    // Word TABLE holds the sector count, here 4, followed by one graph code per sector; sector 0
    // is centred on angle 0 and a negative code names a mirrored graph.
    mem[TABLE] = 4;
    mem[TABLE + 1] = 1;
    mem[TABLE + 2] = 2;
    mem[TABLE + 3] = 3;
    mem[TABLE + 4] = -7;
    // Each sector is 90000 wide with edges halfway between centres: 44999 still picks entry 1,
    // 45000 picks entry 2, and 315000 wraps back to entry 1; rotations outside one turn are stored
    // back reduced, -90000 as 270000 (picking -7) and 900000 as 180000.
    struct Case {
        int32_t rotation, stored_rotation, graphic, colour;
    } const cases[] = {
        {0, 0, 1, 101},         {44999, 44999, 1, 101},   {45000, 45000, 2, 102},
        {315000, 315000, 1, 101}, {-45000, 315000, 1, 101}, {-90000, 270000, 7, 0},
        {720000 + 180000, 180000, 3, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation));
        Target got(10, 10);
        // before is copied ahead of screen() and draw so the ghost expectations can be worked out
        // from the untouched background.
        const Target before = got;
        screen(got);
        local(L_angle_table) = TABLE;
        // Graphic 0 here: the table's choice is written back into L_graphic, which each case
        // checks.
        local(L_graphic) = 0;
        local(L_rotation) = c.rotation;
        local(L_draw_flags) = 0x305;  // bit 0 and the bits above 7 are cleared
        local(L_pos_x) = 4;
        local(L_pos_y) = 4;
        draw();
        EXPECT_EQ(local(L_rotation), c.stored_rotation);
        EXPECT_EQ(local(L_graphic), c.graphic);
        if (c.graphic == 7) {
            EXPECT_EQ(local(L_draw_flags), 5) << "a negative code sets bit 0";
            // Mirrored about its reference point (0, 0): drawn leftwards.
            EXPECT_EQ(got.at(4, 4), test_ghost(seven.at(0, 0), before.at(4, 4)));
            EXPECT_EQ(got.at(2, 4), test_ghost(seven.at(2, 0), before.at(2, 4)));
        } else {
            EXPECT_EQ(local(L_draw_flags), 4);
            EXPECT_EQ(got.at(4, 4), test_ghost(uint8_t(c.colour), before.at(4, 4)))
                << "the angle only chooses the graph, it is drawn unturned";
        }
    }
}

TEST_F(PintaSprite, AngleTablesWithABadCountDrawNothing) {
    add_graph(0, 1, numbered(2, 2), 0, 0);
    // Counts 0, -1 and 257 are all refused before anything else happens, while the other tests
    // accept counts 1 and 4.
    for (int32_t count : {0, -1, 257}) {
        Target got(10, 10);
        const Target before = got;
        screen(got);
        mem[TABLE] = count;
        mem[TABLE + 1] = 1;
        local(L_angle_table) = TABLE;
        local(L_graphic) = 1;
        local(L_rotation) = 1000;
        draw();
        EXPECT_SAME_PIXELS(got, before);
        EXPECT_EQ(local(L_box_x1), -1);
        EXPECT_EQ(local(L_rotation), 1000) << "nothing is normalised either";
    }
    // A table past the end of memory is not read.
    local(L_angle_table) = int32_t(mem_limit);
    Target got(10, 10);
    const Target before = got;
    screen(got);
    // Graphic 1 still exists and rotation is still 1000, so an unchanged screen shows that the
    // out-of-range table alone stopped the draw.
    draw();
    EXPECT_SAME_PIXELS(got, before);
}

TEST_F(PintaSprite, ACodeOfTheTableIsDrawnEvenWhenGraphicIsZero) {
    add_graph(0, 5, numbered(2, 2), 0, 0);
    mem[TABLE] = 1;
    mem[TABLE + 1] = 5;
    Target got(10, 10);
    screen(got);
    local(L_angle_table) = TABLE;
    local(L_graphic) = 0;
    local(L_pos_x) = 3;
    local(L_pos_y) = 3;
    draw();
    // Reference point (0, 0) lands at (3, 3): that pixel shows graph pixel (0, 0), colour 1, and
    // (4, 4) shows graph pixel (1, 1), colour 1 + (1 + 1 * 2) = 4; a one-entry table covers every
    // rotation.
    EXPECT_EQ(got.at(3, 3), 1);
    EXPECT_EQ(got.at(4, 4), 4);
}

TEST_F(PintaSprite, CoordDenominatorDividesTowardsZero) {
    add_graph(0, 1, numbered(3, 3), 0, 0);
    // Worked: 105 / 10 = 10 and 47 / 10 = 4; -47 / 10 = -4 and -9 / 10 = 0, not -5 and -1 as floor
    // division would give; denominators 0 and -5 leave the position as it is.
    struct Case {
        int32_t x, y, denominator, want_x, want_y;
    } const cases[] = {{105, 47, 10, 10, 4}, {-47, -9, 10, -4, 0}, {-47, 9, 0, -47, 9}, {50, 60, -5, 50, 60}};
    // Outside screen space, so the drawn box is not cut to the screen.
    local(L_coord_space) = 2;
    for (const Case& c : cases) {
        Target got(10, 10);
        screen(got);
        local(L_graphic) = 1;
        local(L_pos_x) = c.x;
        local(L_pos_y) = c.y;
        local(L_coord_denominator) = c.denominator;
        draw();
        // The graph's reference point is (0, 0), so the drawn box's first corner x0s, y0s equals
        // the divided position.
        EXPECT_EQ(x0s, c.want_x) << c.x << "/" << c.denominator;
        EXPECT_EQ(y0s, c.want_y) << c.y << "/" << c.denominator;
    }
}

TEST_F(PintaSprite, TheSavedBoxIsCutToTheClipRectangle) {
    add_graph(0, 1, numbered(10, 10), 0, 0);
    Target got(40, 30);
    screen(got);
    // Region fields run x0, x1, y0, y1, as region[0] = {0, 320, 0, 200} in put_sprite_test.cpp
    // shows, so this clip spans x 5..19 and y 6..17.
    region[1] = {5, 20, 6, 18};
    local(L_graphic) = 1;
    local(L_clip_region) = 1;
    // Worked: the 10x10 graph at (15, 12) covers 15..24 by 12..21 and is cut to 15..20 by 12..18;
    // at (0, 0) it covers 0..9 and loses the columns below 5 and the rows below 6.
    struct Case {
        int32_t x, y;
        Box box;
    } const cases[] = {
        {0, 0, {5, 6, 9, 9}},        // cut on the left and top
        {15, 12, {15, 12, 20, 18}},  // right and bottom sides stop one past the clip
        {8, 8, {8, 8, 17, 17}},      // inside
    };
    for (const Case& c : cases) {
        // Reset before each case so that a box left by the previous case cannot pass for this one.
        local(L_box_x1) = -1;
        local(L_pos_x) = c.x;
        local(L_pos_y) = c.y;
        draw();
        EXPECT_EQ((Box{local(L_box_x0), local(L_box_y0), local(L_box_x1), local(L_box_y1)}), c.box);
        EXPECT_EQ(drawn_box(), c.box) << "the clamped box is written back";
    }
    // Wholly outside: the saved box is left as it was.
    local(L_box_x1) = -1;
    // x 25 lies right of the clip's x1 of 20, so nothing is drawn.
    local(L_pos_x) = 25;
    draw();
    EXPECT_EQ(local(L_box_x1), -1);
    // Not a screen process: no saved box at all.
    local(L_coord_space) = 2;
    local(L_pos_x) = 8;
    draw();
    EXPECT_EQ(local(L_box_x1), -1);
}

TEST_F(PintaSprite, BadGraphsDrawNothingAndReportNothing) {
    add_graph(0, 1, numbered(2, 2), 0, 0);
    struct Case {
        int32_t file, graph;
    } const cases[] = {{-1, 1}, {64, 1}, {0, 0}, {0, 2000}, {1, 999}, {0, 77}};
    // Files -1 and 64 are out of range, as are codes 0 and 2000; file 1 has no code table and code
    // 77 is absent from file 0. put_sprite reports such calls as errors in put_sprite_test.cpp,
    // but this draw must pass over them.
    for (const Case& c : cases) {
        Target got(10, 10);
        const Target before = got;
        screen(got);
        local(L_graphic_file) = c.file;
        local(L_graphic) = c.graph;
        local(L_pos_x) = 3;
        draw();  // an error would end the test program
        EXPECT_SAME_PIXELS(got, before);
        EXPECT_EQ(local(L_box_x1), -1);
    }
}

TEST_F(PintaSprite, RegionsMadeForALargerScreenAreCutToTheScreen) {
    // After a change to a smaller mode, region 6 still spans 320x200.
    add_graph(0, 1, numbered(10, 10), 0, 0);
    Target got(20, 21);  // the last row lies past the 20x20 screen
    const Target before = got;
    aim_at(got, {0, 0, 20, 20});
    // aim_at set vga_al to the buffer's 21 rows; lowering it to 20 leaves row 20 as a guard
    // showing that the screen, not the buffer, bounds the clip.
    vga_al = 20;
    // No init_regions follows, so region 6 keeps its 320x200 rectangle.
    region[6] = {0, 320, 0, 200};
    local(L_graphic) = 1;
    local(L_clip_region) = 6;
    local(L_pos_x) = 15;
    local(L_pos_y) = 15;
    draw();
    // The 10x10 graph at (15, 15) would reach row 24; only rows up to 19 may change.
    EXPECT_EQ(got.at(15, 15), 1);
    for (int x = 0; x < 20; x++) EXPECT_EQ(got.at(x, 20), before.at(x, 20)) << "column " << x;
}

TEST_F(PintaSprite, AHookReplacesTheDrawing) {
    add_graph(0, 1, numbered(4, 3), 1, 2);
    // Static so the capture-less lambda can write it; the nine values are the first pixel,
    // position, width, height, reference point, rotation and scale.
    static int32_t seen[9];
    putsprite = [](const uint8_t* px, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                   int32_t angle, int32_t size, int32_t flags) {
        int32_t v[9] = {px[0], x, y, w, h, cx, cy, angle, size};
        std::memcpy(seen, v, sizeof v);
        (void)flags;
    };
    Target got(10, 10);
    const Target before = got;
    screen(got);
    local(L_graphic) = 1;
    local(L_pos_x) = 5;
    local(L_pos_y) = 6;
    local(L_rotation) = 777;
    local(L_scale) = 90;
    draw();
    putsprite = nullptr;
    // Expected: first pixel colour 1, position (5, 6), size 4x3, reference point (1, 2), and
    // rotation 777 and scale 90 passed on untouched.
    EXPECT_EQ(std::vector<int32_t>(seen, seen + 9), (std::vector<int32_t>{1, 5, 6, 4, 3, 1, 2, 777, 90}));
    EXPECT_SAME_PIXELS(got, before);
    EXPECT_EQ(local(L_box_x1), -1) << "no saved box";
}

// ---- Processes in a scroll plane ----

class PlaneSprites : public PintaSprite {
   protected:
    void SetUp() override {
        PintaSprite::SetUp();
        saved_start_ = id_start;
        saved_end_ = id_end;
        saved_len_ = iloc_len;
        // Four records 40 words apart from P; id_end is the start of the last one, P + 3 * 40, and
        // each gets coordinate space 1, the space the scroll pass draws.
        iloc_len = 40;
        id_start = P;
        id_end = P + 3 * iloc_len;
        for (int i = 0; i < 4; i++) {
            process(P + i * iloc_len);
            mem[P + i * iloc_len + L_coord_space] = 1;
        }
    }
    void TearDown() override {
        // Restores the process table bounds before the base fixture restores snum and iscroll.
        id_start = saved_start_;
        id_end = saved_end_;
        iloc_len = saved_len_;
        PintaSprite::TearDown();
    }
    // The 40 must match the iloc_len set in SetUp.
    static int32_t rec(int i) { return P + i * 40; }
    int32_t saved_start_ = 0, saved_end_ = 0, saved_len_ = 0;
};

TEST_F(PlaneSprites, DrawInTheWindowInPlaneCoordinates) {
    Pic pic = numbered(6, 6);
    add_graph(0, 1, pic, 0, 0);
    Target got(40, 30), want(40, 30);
    screen(got);
    snum = 3;
    iscroll[3] = {1, 0, 10, 5, 12, 8, 100, 200};  // window (10, 5) 12x8, foreground at (100, 200)
    local(L_graphic, rec(0)) = 1;
    local(L_pos_x, rec(0)) = 104;  // window x 4 -> screen 14
    local(L_pos_y, rec(0)) = 203;  // window y 3 -> screen 8
    for (int i = 1; i < 4; i++) local(L_status, rec(i)) = ST_FREE;
    pinta_sprites_scroll();
    // The clip is the window: x 10..21, y 5..12.
    model_natural(want, pic, 14, 8, 0, 0, 0, {10, 5, 22, 13});
    EXPECT_SAME_PIXELS(got, want);
    // L_plane_drawn is set to 1 for the record drawn in this pass.
    EXPECT_EQ(local(L_plane_drawn, rec(0)), 1);
    EXPECT_EQ(local(L_box_x1, rec(0)), -1) << "plane processes keep no saved box";
}

TEST_F(PlaneSprites, DeepestFirstRecordOrderOnTiesMasksChoosePlanes) {
    // Four overlapping one-pixel graphs of their own colours at one spot:
    // the last drawn shows. Track the order through the hook instead.
    for (int i = 0; i < 4; i++) add_graph(0, 1 + i, numbered(1, 1), 0, 0);
    // Static for the capture-less hook, which records ide at each draw, so order lists the records
    // in drawing order.
    static std::vector<int32_t> order;
    order.clear();
    putsprite = [](const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   int32_t) { order.push_back(ide); };
    Target got(10, 10);
    screen(got);
    snum = 2;
    iscroll[2] = {1, 0, 0, 0, 10, 10, 0, 0};
    const int32_t depth[4] = {5, 9, 5, 9};
    const int32_t mask[4] = {0, 0b100, 0b1000, 0};  // record 2 lives in plane 3 only
    for (int i = 0; i < 4; i++) {
        local(L_graphic, rec(i)) = 1 + i;
        local(L_depth, rec(i)) = depth[i];
        local(L_plane_mask, rec(i)) = mask[i];
    }
    local(L_plane_drawn, rec(2)) = 1;  // stale flags are cleared first
    ide = 12345;
    pinta_sprites_scroll();
    putsprite = nullptr;
    // Record 2 is left out by its mask, while masks 0 and 0b100 both admit plane 2; depth 9 draws
    // first, rec(1) before rec(3) by record order on the tie, then rec(0) at depth 5.
    EXPECT_EQ(order, (std::vector<int32_t>{rec(1), rec(3), rec(0)}));
    EXPECT_EQ(ide, 12345) << "the current process is put back";
    EXPECT_EQ(local(L_plane_drawn, rec(2)), 0);
}

TEST_F(PlaneSprites, AsleepAndScreenProcessesAndTheLowestDepthAreLeftOut) {
    for (int i = 0; i < 4; i++) add_graph(0, 1 + i, numbered(1, 1), 0, 0);
    static std::vector<int32_t> order;
    order.clear();
    putsprite = [](const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   int32_t) { order.push_back(ide); };
    // No target is aimed, because the hook replaces every draw.
    snum = 0;
    iscroll[0] = {1, 0, 0, 0, 10, 10, 0, 0};
    for (int i = 0; i < 4; i++) local(L_graphic, rec(i)) = 1 + i;
    local(L_status, rec(0)) = ST_ASLEEP;
    local(L_status, rec(1)) = ST_FROZEN;
    local(L_coord_space, rec(2)) = 0;
    local(L_depth, rec(3)) = INT32_MIN;
    pinta_sprites_scroll();
    putsprite = nullptr;
    // Only the frozen record draws: the asleep, screen-space (0) and depth INT32_MIN records are
    // all skipped.
    EXPECT_EQ(order, (std::vector<int32_t>{rec(1)}));
}

}  // namespace
}  // namespace rendertest
