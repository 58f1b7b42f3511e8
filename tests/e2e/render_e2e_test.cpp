// Frames composed by the real runtime, headless, read back from the frame
// dump: processes drawn with their flags, size, angle and position divisor,
// in depth order, cut at the screen's edges, over the background the
// restore mode leaves. Every expected pixel is worked out here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/frame_dump.h"
#include "tests/e2e/run_util.h"

namespace {

constexpr int W = 320, H = 200;

// The game's graph: a 4x3 map with its reference point at (0, 0), pixels
// numbered 1..12 row by row, pixel (1, 1) transparent.
//    1  2  3  4
//    5  .  7  8
//    9 10 11 12
int graph(int i, int j) { return (i == 1 && j == 1) ? 0 : 1 + i + 4 * j; }

struct Frame {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(W) * H, 0);
    // Graph pixel (i, j) lands on (x, y); colour 0 leaves the screen alone.
    void put(int x, int y, int i, int j) {
        int c = graph(i, j);
        if (c != 0 && x >= 0 && y >= 0 && x < W && y < H) px[size_t(y) * W + x] = uint8_t(c);
    }
    // Natural size with the reference point (0, 0) at (x, y), mirrored as
    // the flags say: the graph turns about its reference point.
    void natural(int x, int y, int flags) {
        int left = (flags & 1) ? x - 3 : x, top = (flags & 2) ? y - 2 : y;
        for (int j = 0; j < 3; j++)
            for (int i = 0; i < 4; i++) put(left + i, top + j, (flags & 1) ? 3 - i : i, (flags & 2) ? 2 - j : j);
    }
};

struct Sprite {
    int x, y, flags = 0, size = 100, angle = 0, depth = 0, denominator = 0;
};

// A game that makes the graph, starts one process per sprite (in this
// order, so in record order) and a process that moves 20 pixels right
// after the first frame, lets `frames` frames be drawn and exits.
std::string sprite_game(const std::vector<Sprite>& sprites, int restore_mode, int frames = 1,
                        const Sprite* mover = nullptr) {
    std::string s = "global m\ninit restore_mode = " + std::to_string(restore_mode) + "\n";
    s += "program main\n    PUSH m\n    PUSH 4\n    PUSH 3\n    PUSH 0\n    PUSH 0\n    PUSH 1\n"
         "    CALLB new_map\n    ASSIGNPOP\n";
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++)
            s += "    PUSH 0\n    PUSHG m\n    PUSH " + std::to_string(i) + "\n    PUSH " + std::to_string(j) +
                 "\n    PUSH " + std::to_string(graph(i, j)) + "\n    CALLB map_put_pixel\n    POP\n";
    for (const Sprite& p : sprites) {
        s += "    PUSHG m\n";
        for (int v : {p.x, p.y, p.flags, p.size, p.angle, p.depth, p.denominator})
            s += "    PUSH " + std::to_string(v) + "\n";
        s += "    CALLP sprite\n    POP\n";
    }
    if (mover)
        s += "    PUSHG m\n    PUSH " + std::to_string(mover->x) + "\n    PUSH " + std::to_string(mover->y) +
             "\n    CALLP mover\n    POP\n";
    for (int f = 0; f < frames; f++) s += "    FRAME\n";
    s += "    PUSH \"\"\n    PUSH 0\n    CALLB exit\nend\n";
    s += "process sprite(graphic, pos_x, pos_y, draw_flags, scale, rotation, depth, coord_denominator)\n"
         ".forever:\n    FRAME\n    JMP .forever\nend\n";
    s += "process mover(graphic, pos_x, pos_y)\n    FRAME\n"
         "    PUSHLADDR pos_x\n    PUSHL pos_x\n    PUSH 20\n    ADD\n    ASSIGNPOP\n"
         ".forever:\n    FRAME\n    JMP .forever\nend\n";
    return s;
}

Frame dump_of(const std::string& name, const std::string& game) {
    Frame f;
    f.px = e2e::last_frame_pixels(name, game, W, H);
    return f;
}

std::string first_difference(const Frame& got, const Frame& want) { return e2e::first_difference(got.px, want.px, W, H); }

TEST(ComposedFrame, FlagsSizeAngleDivisorAndEdges) {
    const std::vector<Sprite> sprites = {
        {20, 20, 0}, {40, 20, 1}, {60, 20, 2}, {80, 20, 3},  // the four mirrors
        {100, 20, 0, 200},                                  // doubled
        {140, 20, 0, 100, 90000},                           // a quarter turn
        {605, 405, 0, 100, 0, 0, 10},                       // (60, 40) through the divisor
        {-2, 100}, {318, 100}, {150, 198}, {150, -2},       // cut by the four edges
    };
    Frame want;
    want.natural(20, 20, 0);
    want.natural(40, 20, 1);
    want.natural(60, 20, 2);
    want.natural(80, 20, 3);
    // Size 200: an 8x6 box, each graph pixel a 2x2 block.
    for (int j = 0; j < 6; j++)
        for (int i = 0; i < 8; i++) want.put(100 + i, 20 + j, i / 2, j / 2);
    // A quarter turn counter-clockwise: graph pixel (i, j) to (x + j, y - i).
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) want.put(140 + j, 20 - i, i, j);
    want.natural(60, 40, 0);
    want.natural(-2, 100, 0);
    want.natural(318, 100, 0);
    want.natural(150, 198, 0);
    want.natural(150, -2, 0);
    EXPECT_EQ(first_difference(dump_of("render_flags", sprite_game(sprites, 1)), want), "");
}

TEST(ComposedFrame, DepthOrder) {
    // Three overlapping sprites: the deepest goes behind; of two at the
    // same depth the one started first goes behind the other. The graph's
    // hole lets what is behind show through.
    const std::vector<Sprite> sprites = {
        {20, 60, 0, 100, 0, 0},  // depth 0, earlier record
        {21, 61, 0, 100, 0, 0},  // depth 0, later record: on top
        {22, 60, 0, 100, 0, 5},  // deeper: behind both
        {60, 60, 0, 100, 0, -3}, // nearer: in front of the next one
        {61, 60, 0, 100, 0, -2},
    };
    Frame want;
    want.natural(22, 60, 0);
    want.natural(20, 60, 0);
    want.natural(21, 61, 0);
    want.natural(61, 60, 0);
    want.natural(60, 60, 0);
    EXPECT_EQ(first_difference(dump_of("render_depth", sprite_game(sprites, 1)), want), "");
}

TEST(ComposedFrame, RestoreModesAndAMovingSprite) {
    // Over two frames the mover goes from (20, 120) to (40, 120); a still
    // sprite at (30, 150) is drawn in both. Restores 0 and 1 clear the old
    // place (the partial one from the spans the first frame recorded);
    // restore 2 keeps it.
    const std::vector<Sprite> still = {{30, 150}};
    const Sprite mover = {20, 120};
    for (int mode : {0, 1, 2}) {
        Frame want;
        if (mode == 2) want.natural(20, 120, 0);
        want.natural(40, 120, 0);
        want.natural(30, 150, 0);
        std::string name = "render_restore_" + std::to_string(mode);
        EXPECT_EQ(first_difference(dump_of(name, sprite_game(still, mode, 2, &mover)), want), "")
            << "restore mode " << mode;
    }
}

}  // namespace
