// Frame composition: the depth order of processes, planes and layers, the
// background restore in its three modes, the dirty rectangles, skipped
// frames and the palette step.
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/palette.h"
#include "runtime/image_layout.h"
#include "runtime/opcodes.h"
#include "runtime/scheduler.h"
#include "tests/render/render_fixture.h"
#include "tests/runtime/machine.h"

namespace rendertest {
namespace {

using qortest::Code;

// Number of child processes main starts; kid(i) and the per-case reset in
// PlanesAndLayersOfEqualDepthGoBehindByKind cover indices 0 to KIDS-1.
constexpr int KIDS = 5;

// What the depth pass did, in order: "p<i>" for child i, "m7 <n>",
// "scroll <n>", "text", "drawing", "pointer".
std::vector<std::string> trace;
// Inverse of Compose::kid. Child i's block starts at id_start + (i + 1) * iloc_len, so p =
// id_start + 3 * iloc_len gives 2, and the first block (offset 0) gives -1. The putsprite hook
// passes ide through it to name the process being drawn.
int32_t kid_of(int32_t p) { return (p - id_start) / iloc_len - 1; }

// The pointer is noted when its pixel first shows in the frame.
size_t pointer_pixel = 0;
// Zero means no pointer was placed; the case loop resets it to 0 before each case and then
// replaces 0 with 252.
uint8_t pointer_colour = 0;
// Every traced hook calls this before recording its own layer. If the pointer's pixel in copia
// already holds the pointer colour, "pointer" is appended first, so the pointer lands in the trace
// just before the first layer drawn after it. An empty `what` only runs this check.
void note(const std::string& what) {
    bool noted = false;
    // The pixel keeps its colour for the rest of the frame, so the whole trace is scanned to
    // append "pointer" only once.
    for (const auto& t : trace) noted |= t == "pointer";
    if (!noted && copia[pointer_pixel] == pointer_colour) trace.push_back("pointer");
    if (!what.empty()) trace.push_back(what);
}

// Runs one frame of a program with idle children so their process blocks exist, then resets
// scroll, mode-7, restore and dump state. TearDown puts back the layer hooks and putsprite, so
// hooks from trace_layers do not outlive the test.
class Compose : public RenderTest {
   protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Overwrite flag 0 keeps any video driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // The start-up screen, whatever size earlier tests left behind.
        vga_an = 320;
        vga_al = 200;
        // main starts five children that wait frame after frame.
        Code c;
        // main calls "kid" KIDS times, popping each result, then loops on OP_FRAME; each kid also
        // loops on OP_FRAME, so every process stays alive and keeps its block across frames.
        c.entry("main", 1, 0);
        for (int i = 0; i < KIDS; i++) c.op_to(OP_CALLP, "kid").op(OP_POP);
        c.label("ml").op(OP_FRAME).op_to(OP_JMP, "ml");
        c.entry("kid", 2, 0).label("kl").op(OP_FRAME).op_to(OP_JMP, "kl");
        qortest::load_machine(c);
        // The hooks are saved only after this first frame, so TearDown restores them in the state
        // the loaded machine left.
        qortest::run_frames(1);
        saved_calls_ = layer_calls;
        trace.clear();
        for (auto& s : iscroll) s = {};
        for (auto& m : im7) m = {};
        // Mode 1 is the complete restore. The global and old_restore_type are set together here,
        // and likewise in each test that changes the mode.
        mem[G_restore_mode] = 1;
        old_restore_type = 1;
        mem[G_dump_mode] = 0;
        // Frames are drawn; ASkippedFrameChangesNothing sets this to 1 to skip one.
        saltar_volcado = 0;
        // The pointer starts without a graph, behind everything.
        mem[G_mouse + 2] = -512;
    }
    void TearDown() override {
        layer_calls = saved_calls_;
        putsprite = nullptr;
        for (auto& s : iscroll) s = {};
        for (auto& m : im7) m = {};
        saltar_volcado = 0;
        RenderTest::TearDown();
    }
    // Address of child i's block, one iloc_len per index past the first block that follows
    // id_start.
    static int32_t kid(int i) { return id_start + (i + 1) * iloc_len; }
    // Returns a reference into mem, so tests write process locals directly before calling
    // frame_end.
    static int32_t& local(int i, int32_t field) { return mem[kid(i) + field]; }
    // Child i shows graph `code` at (x, y) with the given depth.
    static void show(int i, int32_t code, int32_t x, int32_t y, int32_t depth) {
        // A code of 0 is how the tests hide a child between cases.
        local(i, L_graphic) = code;
        local(i, L_pos_x) = x;
        local(i, L_pos_y) = y;
        local(i, L_depth) = depth;
    }
    // Copies copia, the composed frame, at the current vga size so it can be compared pixel by
    // pixel.
    static Target screen_now() {
        Target t(vga_an, vga_al);
        std::memcpy(t.px.data(), copia, t.px.size());
        return t;
    }
    // Pattern base + (x + 2y) mod 7: neighbouring pixels differ, and the bases used (10, 30, 90,
    // 120, 140) give disjoint ranges base..base+6, so a wrong pixel shows which buffer it came
    // from.
    static void fill(uint8_t* buf, uint8_t base) {
        for (int y = 0; y < vga_al; y++)
            for (int x = 0; x < vga_an; x++) buf[y * vga_an + x] = uint8_t(base + (x + 2 * y) % 7);
    }
    // Records the order of planes, layers and processes instead of drawing.
    void trace_layers() {
        // Both scroll kinds report snum, the plane currently drawn. texts_in_use and
        // drawings_in_use return true so those layers take part in the depth pass even with
        // nothing to draw.
        layer_calls.scroll_simple = [] { note("scroll " + std::to_string(snum)); };
        layer_calls.scroll_parallax = [] { note("scroll " + std::to_string(snum)); };
        layer_calls.pinta_m7 = [](int32_t n) { note("m7 " + std::to_string(n)); };
        layer_calls.texts_in_use = [] { return true; };
        layer_calls.pinta_textos = [](int32_t) { note("text"); };
        layer_calls.drawings_in_use = [] { return true; };
        layer_calls.pinta_drawings = [] { note("drawing"); };
        // Records nothing itself, so only the pointer check in note runs here; this catches a
        // pointer drawn after the last layer.
        layer_calls.record_text_boxes = [] { note(""); };
        putsprite = [](const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t) { note("p" + std::to_string(kid_of(ide))); };
    }
   public:
    // A one-pixel pointer graph at (300, 190) of a colour nothing else has.
    void pointer_at_depth(int32_t depth) {
        // Graph 1999 of file 0 is created once and reused by later calls. Its single pixel is set
        // to 251 so note can find it in copia.
        uint8_t* r = g[0].code_table[1999];
        if (!r) r = add_graph(0, 1999, numbered(1, 1), 0, 0);
        graph_pixels(r)[0] = 251;
        mem[G_mouse + 0] = 300;
        mem[G_mouse + 1] = 190;
        mem[G_mouse + 2] = depth;
        mem[G_mouse + 3] = 0;
        mem[G_mouse + 4] = 1999;
        mem[G_mouse + 6] = 100;
        mem[G_mouse + 8] = -1;
        // At the start-up width of 320 this is pixel 190 * 320 + 300 = 61100.
        pointer_pixel = size_t(190) * vga_an + 300;
        pointer_colour = 251;
    }

   private:
    LayerCalls saved_calls_{};
};

// Children 0 and 1 share depth 0 and overlap, so child 1's graph must cover child 0's. Children 2
// and 3 sit at depths 3 and 2, so the deeper child 2 is drawn first. The model draws in exactly
// that order onto the background in copia2.
TEST_F(Compose, EqualDepthsDrawTheEarlierRecordFirst) {
    Pic a = numbered(6, 6), b = numbered(6, 6, [](int x, int) { return x == 0; });
    // Raising only the nonzero pixels by 100 keeps b's zero pixels and makes every other pixel of
    // b differ from a's.
    for (uint8_t& c : b.px)
        if (c) c = uint8_t(c + 100);
    add_graph(0, 1, a, 0, 0);
    add_graph(0, 2, b, 0, 0);
    show(0, 1, 10, 10, 0);
    show(1, 2, 13, 12, 0);
    show(2, 1, 40, 10, 3);   // deeper: drawn first, behind
    show(3, 2, 42, 10, 2);
    frame_end();
    Target want(vga_an, vga_al);
    std::memcpy(want.px.data(), copia2, want.px.size());
    model_natural(want, a, 10, 10, 0, 0, 0, {0, 0, vga_an, vga_al});
    model_natural(want, b, 13, 12, 0, 0, 0, {0, 0, vga_an, vga_al});
    model_natural(want, a, 40, 10, 0, 0, 0, {0, 0, vga_an, vga_al});
    model_natural(want, b, 42, 10, 0, 0, 0, {0, 0, vga_an, vga_al});
    EXPECT_SAME_PIXELS(screen_now(), want);
    // frame_end sets L_done_flag to 1 in each of the four children shown.
    for (int i = 0; i < 4; i++) EXPECT_EQ(local(i, L_done_flag), 1);
}

// Each case resets every child, plane and layer depth, applies its setup and runs one traced
// frame. Then the first entries of the trace are compared with the expected order.
TEST_F(Compose, PlanesAndLayersOfEqualDepthGoBehindByKind) {
    struct Case {
        const char* name;
        std::function<void(Compose&)> set;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"a scroll plane goes behind a process",
         [](Compose&) {
             show(0, 5, 0, 0, 7);
             iscroll[4].on = 1;
             mem[G_scroll + 10 * 4] = 7;
         },
         {"scroll 4", "p0"}},
        {"a scroll plane goes behind a mode-7 plane",
         [](Compose&) {
             im7[2].on = 1;
             mem[G_m7 + 7 * 2] = 3;
             iscroll[6].on = 2;
             mem[G_scroll + 10 * 6] = 3;
         },
         {"scroll 6", "m7 2"}},
        {"plane 5 goes behind plane 3",
         [](Compose&) {
             iscroll[3].on = 1;
             iscroll[5].on = 1;
             mem[G_scroll + 10 * 3] = 1;
             mem[G_scroll + 10 * 5] = 1;
         },
         {"scroll 5", "scroll 3"}},
        {"drawings, pointer, texts, then the process on top",
         [](Compose& t) {
             show(0, 5, 0, 0, 9);
             mem[G_text_depth] = 9;
             mem[G_drawing_depth] = 9;
             t.pointer_at_depth(9);
         },
         {"drawing", "pointer", "text", "p0"}},
        {"greater depth first, whatever the kind",
         [](Compose& t) {
             show(0, 5, 0, 0, 1);
             show(1, 5, 0, 0, 50);
             show(2, 5, 0, 0, -3);
             mem[G_text_depth] = 4;
             mem[G_drawing_depth] = -100;
             t.pointer_at_depth(100);
             im7[0].on = 1;
             mem[G_m7] = 2;
         },
         {"pointer", "p1", "text", "m7 0", "p0", "p2", "drawing"}},
        {"the lowest depth: never a process, still a plane or layer",
         [](Compose&) {
             show(0, 5, 0, 0, INT32_MIN);
             iscroll[0].on = 1;
             mem[G_scroll] = INT32_MIN;
             mem[G_text_depth] = INT32_MIN;
             mem[G_drawing_depth] = INT32_MIN;
         },
         {"drawing", "text", "scroll 0"}},
        {"asleep is hidden, frozen is shown, graph 0 with an angle table is shown",
         [](Compose&) {
             show(0, 5, 0, 0, 1);
             local(0, L_status) = ST_ASLEEP;
             show(1, 5, 0, 0, 2);
             local(1, L_status) = ST_FROZEN;
             show(2, 0, 0, 0, 3);
             // The angle table at mem[300000] is what makes child 2, with graph 0, drawable; child
             // 3 has graph 0 and no table.
             mem[300000] = 1;
             mem[300001] = 5;
             local(2, L_angle_table) = 300000;
             show(3, 0, 0, 0, 4);  // nothing to draw at all
             mem[G_text_depth] = mem[G_drawing_depth] = -1000;
         },
         {"p2", "p1", "drawing", "text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < KIDS; i++) {
            show(i, 0, 0, 0, 0);
            local(i, L_status) = ST_ALIVE;
            local(i, L_angle_table) = 0;
        }
        for (auto& s : iscroll) s = {};
        for (auto& m : im7) m = {};
        // Depths are stored every 10 words for scroll planes and every 7 for mode-7 planes. -99999
        // puts every unused plane below any depth a case sets, so those planes trail the trace.
        for (int n = 0; n < 10; n++) mem[G_scroll + 10 * n] = mem[G_m7 + 7 * n] = -99999;
        mem[G_text_depth] = mem[G_drawing_depth] = -99999;
        mem[G_mouse + 2] = -99999;
        mem[G_mouse + 4] = 0;
        pointer_colour = 0;
        pointer_pixel = 0;
        // One one-pixel graph 5 is shared by all cases and added only once.
        if (!g[0].code_table[5]) add_graph(0, 5, numbered(1, 1), 0, 0);
        trace_layers();
        c.set(*this);
        if (pointer_colour == 0) pointer_colour = 252;  // no pointer graph: never noted
        // With complete restore, copia starts the frame as a copy of copia2. Clearing copia2 keeps
        // the pointer pixel from holding the pointer colour before the pointer is drawn.
        std::memset(copia2, 0, size_t(vga_an) * vga_al);
        trace.clear();
        frame_end();
        std::vector<std::string> want = c.order;
        // Layers left at -99999 still come last, in their fixed order.
        std::vector<std::string> got = trace;
        // Drops the trailing -99999 layers, so each case lists only the layers it placed.
        got.resize(std::min(got.size(), want.size()));
        EXPECT_EQ(got, want);
    }
}

// copia is filled with a pattern in the 90 range, so any pixel of it surviving the complete
// restore would differ from the copia2 background in the 10 range.
TEST_F(Compose, CompleteRestoreCopiesTheWholeBackgroundFirst) {
    add_graph(0, 1, numbered(4, 4), 0, 0);
    show(0, 1, 50, 60, 0);
    fill(copia2, 10);
    fill(copia, 90);  // whatever the last frame left
    frame_end();
    Target want(vga_an, vga_al);
    std::memcpy(want.px.data(), copia2, want.px.size());
    model_natural(want, numbered(4, 4), 50, 60, 0, 0, 0, {0, 0, vga_an, vga_al});
    EXPECT_SAME_PIXELS(screen_now(), want);
}

TEST_F(Compose, PartialRestoreCopiesBackTheMergedSpansOfTheLastFrame) {
    mem[G_restore_mode] = 0;
    old_restore_type = 0;
    add_graph(0, 1, numbered(10, 3), 0, 0);
    add_graph(0, 2, numbered(20, 3), 0, 0);
    add_graph(0, 3, numbered(5, 2), 0, 0);
    // Frame 1 on rows 20..22: [10, 20) and [100, 120), then [50, 55) on
    // rows 20..21, nearer the first span (30 against 45): the spans become
    // [10, 55) and [100, 120) there.
    show(0, 1, 10, 20, 0);
    show(1, 2, 100, 20, 0);
    show(2, 3, 50, 20, 0);
    // A zero background makes frame 1 leave only the drawn graphs, whose boxes the partial restore
    // records.
    std::memset(copia2, 0, size_t(vga_an) * vga_al);
    frame_end();
    // Frame 2: nothing is drawn; the background has changed everywhere.
    for (int i = 0; i < 3; i++) show(i, 0, 0, 0, 0);
    fill(copia2, 30);
    fill(copia, 120);
    Target before = screen_now();
    frame_end();
    // The expected frame starts from copia as it was before the frame. Only the spans recorded in
    // frame 1 may take background pixels; every other pixel must keep the 120-range pattern.
    Target want = before;
    auto restore_span = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; x++) want.at(x, y) = copia2[y * vga_an + x];
    };
    for (int y = 20; y <= 21; y++) restore_span(y, 10, 55), restore_span(y, 100, 120);
    // Graph 3 is two rows high, so row 22 keeps the two unmerged spans [10, 20) and [100, 120).
    restore_span(22, 10, 20);
    restore_span(22, 100, 120);
    EXPECT_SAME_PIXELS(screen_now(), want);
    // Frame 3: nothing was drawn in frame 2, so nothing is restored.
    fill(copia, 140);
    before = screen_now();
    frame_end();
    EXPECT_SAME_PIXELS(screen_now(), before);
}

// In mode 2, frame 2 draws the graph at x = 30 while the one drawn at x = 5 stays. Nothing from
// the copia2 pattern (base 10) reaches the screen.
TEST_F(Compose, RestoreModeTwoKeepsWhatTheLastFrameDrew) {
    mem[G_restore_mode] = 2;
    old_restore_type = 2;
    add_graph(0, 1, numbered(4, 4), 0, 0);
    show(0, 1, 5, 5, 0);
    fill(copia2, 10);
    fill(copia, 90);
    frame_end();
    show(0, 1, 30, 5, 0);
    frame_end();
    Target want(vga_an, vga_al);
    fill(want.px.data(), 90);
    model_natural(want, numbered(4, 4), 5, 5, 0, 0, 0, {0, 0, vga_an, vga_al});
    model_natural(want, numbered(4, 4), 30, 5, 0, 0, 0, {0, 0, vga_an, vga_al});
    EXPECT_SAME_PIXELS(screen_now(), want);
}

TEST_F(Compose, AScrollPlaneCoveringTheScreenSkipsTheRestore) {
    fill(copia2, 10);
    fill(copia, 90);
    const Target before = screen_now();
    // Plane 0 is on, with a window at (0, 0) the size of the screen. Its depth of -99999 sets it
    // behind everything.
    iscroll[0] = {1, 0, 0, 0, vga_an, vga_al, 0, 0};
    mem[G_scroll] = -99999;
    frame_end();
    EXPECT_SAME_PIXELS(screen_now(), before);
    // A window one row short does not cover it.
    iscroll[0].al = vga_al - 1;
    frame_end();
    // Base 90 at copia[0] against base 10 at copia2[0]: equality shows the restore ran once the
    // plane no longer covers the screen.
    EXPECT_EQ(copia[0], copia2[0]);
}

TEST_F(Compose, DirtyRectanglesAreTheSavedBoxesPlanesAndThePointer) {
    add_graph(0, 1, numbered(4, 3), 0, 0);
    show(0, 1, 10, 20, 0);
    // With x = 400, beyond the 320-pixel screen, the frame leaves L_box_x1 at -1.
    show(1, 1, 400, 20, 0);  // outside the screen: no saved box
    // The mode-7 window at (0, 100), 5 wide and 2 high, marks rows 100 and 101. The scroll window
    // at (200, 150), 8 wide and 1 high, marks row 150 only.
    im7[1] = {1, 0, 0, 100, 5, 2};
    iscroll[2] = {1, 0, 200, 150, 8, 1, 0, 0};
    // Depth of mode-7 plane 1 (stride 7) and of scroll plane 2 (stride 10).
    mem[G_m7 + 7] = mem[G_scroll + 20] = -99999;
    pointer_at_depth(0);
    frame_end();
    EXPECT_EQ(local(1, L_box_x1), -1);
    auto row = [](int y) { return scan[y]; };
    EXPECT_EQ(row(20).a_start, 10);
    EXPECT_EQ(row(20).a_len, 4);
    EXPECT_EQ(row(23).a_len, 0) << "the box is three rows high";
    EXPECT_EQ(row(101).a_start, 0);
    EXPECT_EQ(row(101).a_len, 5);
    EXPECT_EQ(row(102).a_len, 0);
    EXPECT_EQ(row(150).a_start, 200);
    EXPECT_EQ(row(150).a_len, 8);
    EXPECT_EQ(row(190).a_start, 300) << "the pointer's drawn box";
    EXPECT_EQ(row(190).a_len, 1);

    // With both dump and restore modes set, nothing is recorded.
    mem[G_dump_mode] = 1;
    mem[G_restore_mode] = 1;
    // This frame records nothing, so spans left from the previous frame read as cleared.
    frame_end();
    EXPECT_EQ(row(20).a_len, 0);
    EXPECT_EQ(row(190).a_len, 0);
}

TEST_F(Compose, APointerWithoutAGraphDrawsNothingAndReportsNothing) {
    // Depth 0 puts the pointer in the depth pass, but graph code 1234 names no graph.
    mem[G_mouse + 2] = 0;
    mem[G_mouse + 3] = 0;
    mem[G_mouse + 4] = 1234;  // no such map
    fill(copia2, 10);
    frame_end();  // an error would end the test program here
    Target want(vga_an, vga_al);
    std::memcpy(want.px.data(), copia2, want.px.size());
    EXPECT_SAME_PIXELS(screen_now(), want);
    // No row may carry a span, since no process, plane or pointer was drawn.
    for (int y = 0; y < vga_al; y++) EXPECT_EQ(scan[y].a_len, 0) << "row " << y;
}

TEST_F(Compose, ASkippedFrameChangesNothing) {
    add_graph(0, 1, numbered(4, 3), 0, 0);
    mem[G_restore_mode] = 0;
    old_restore_type = 0;
    show(0, 1, 10, 20, 0);
    frame_end();
    // The box saved in the drawn frame must survive the skipped one unchanged.
    int32_t box_x1 = local(0, L_box_x1);
    fill(copia, 90);
    const Target before = screen_now();
    saltar_volcado = 1;
    // The child moves, but the skipped frame must not draw it there nor save a new box.
    show(0, 1, 100, 100, 0);
    frame_end();
    EXPECT_SAME_PIXELS(screen_now(), before);
    EXPECT_EQ(local(0, L_box_x1), box_x1);
    EXPECT_EQ(scan[20].a_len, 4) << "the spans wait for the next drawn frame";
}

TEST_F(Compose, ThePaletteStepFollowsTheFade) {
    // A fade in progress: one step per frame, `fading` set.
    dacout_r = dacout_g = dacout_b = 0;
    now_dacout_r = now_dacout_g = now_dacout_b = 64;
    dacout_speed = 8;
    frame_end();
    EXPECT_EQ(mem[G_fading], 1);
    EXPECT_LT(now_dacout_r, 64);
    // Settled, with uploads asked for: one per frame until none is left.
    now_dacout_r = now_dacout_g = now_dacout_b = 0;
    // Two uploads pending; each settled frame takes one, and the count stays at 0 once it gets
    // there.
    activar_paleta = 2;
    frame_end();
    EXPECT_EQ(mem[G_fading], 0);
    EXPECT_EQ(activar_paleta, 1);
    frame_end();
    frame_end();
    EXPECT_EQ(activar_paleta, 0);
}

}  // namespace
}  // namespace rendertest
