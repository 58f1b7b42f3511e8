// out_region, graphic_info and get_real_point.
#include "tests/collision/collision_fixture.h"

namespace collisiontest {
namespace {

// Each test gets the fixture's fresh process table; records are placed with spawn and rewritten
// with set or by writing single words.
class Geometry : public ProcessTable {};

// Calls out_region as a built-in with a process address and a region number; 1 means the graph's
// box lies wholly outside the region, 0 that it touches it.
int32_t out_region(int32_t p, int32_t n) { return qortest::call_builtin(bi_out_region, {p, n}); }

TEST_F(Geometry, OutRegionAtTheRegionsEdges) {
    add_graph(0, 1, solid(10, 6), 0, 0);
    region[3] = {100, 150, 50, 80};  // x 100..149, y 50..79
    // Graph 1 is 10 wide and 6 tall with its reference point at its top-left, so at (x, y) it
    // covers x..x+9 and y..y+5.
    int32_t p = spawn({2, 1, 0, 0});
    struct Case {
        int32_t x, y, out;
        const char* where;
    } cases[] = {
        {150, 60, 1, "box x = region x1: touches the right edge from outside"},
        {149, 60, 0, "last column inside"},
        {90, 60, 1, "box ends at x 99, the column before the region"},
        {91, 60, 0, "box reaches x 100"},
        {120, 80, 1, "below"},
        {120, 44, 1, "box ends at row 49"},
        {120, 45, 0, "box reaches row 50"},
        {120, 60, 0, "inside"},
    };
    // For example (90, 60) covers columns 90..99, ending one short of the region's first column
    // 100, so it is outside.
    for (const Case& c : cases) {
        mem[p + L_pos_x] = c.x;
        mem[p + L_pos_y] = c.y;
        EXPECT_EQ(out_region(p, 3), c.out) << c.where;
    }
    // Scaled to 50%: 5 x 3 from (x, y); mirrored about its reference point.
    mem[p + L_scale] = 50;
    mem[p + L_pos_x] = 95;
    EXPECT_EQ(out_region(p, 3), 1) << "95..99";
    mem[p + L_pos_x] = 96;
    EXPECT_EQ(out_region(p, 3), 0) << "96..100";
    mem[p + L_scale] = 100;
    mem[p + L_draw_flags] = 1;  // mirrored: covers x - 9 .. x
    mem[p + L_pos_x] = 99;
    // At 99 the mirrored box is 90..99, all left of the region.
    EXPECT_EQ(out_region(p, 3), 1);
    mem[p + L_pos_x] = 100;
    EXPECT_EQ(out_region(p, 3), 0);
    // A quarter turn: 6 wide, 10 tall, above the reference point.
    mem[p + L_draw_flags] = 0;
    mem[p + L_rotation] = 90000;
    mem[p + L_pos_x] = 120;
    mem[p + L_pos_y] = 89;
    EXPECT_EQ(out_region(p, 3), 1) << "rows 80..89";
    mem[p + L_pos_y] = 88;
    EXPECT_EQ(out_region(p, 3), 0) << "rows 79..88";
}

TEST_F(Geometry, OutRegionInScrollPlanesAndBadArguments) {
    add_graph(0, 1, solid(10, 6), 0, 0);
    region[3] = {100, 150, 50, 80};
    // Plane 1's window (0, 0)-(120, 200) shows plane x 1000 at its left.
    iscroll[1] = {1, 0, 0, 0, 120, 200, 1000, 0};
    Proc s{2, 1, 1105, 60};  // screen 105..114, inside both window and region
    s.space = 1;
    int32_t p = spawn(s);
    EXPECT_EQ(out_region(p, 3), 0);
    mem[p + L_pos_x] = 1115;  // screen 115..124, cut at the window's edge 120
    EXPECT_EQ(out_region(p, 3), 0);
    mem[p + L_pos_x] = 1120;  // screen 120..129: all outside the window
    EXPECT_EQ(out_region(p, 3), 1);
    mem[p + L_plane_mask] = 1 << 4;  // shown in plane 4 only, which is off
    mem[p + L_pos_x] = 1105;
    EXPECT_EQ(out_region(p, 3), 1);

    // Back in screen space, so that only the arguments below are at fault.
    mem[p + L_coord_space] = 0;
    // Region 32 is refused with error 108; silenced, region -1 answers 1, as if outside.
    EXPECT_RUNTIME_ERROR(108, out_region(p, 32));
    EXPECT_EQ(qortest::call_silenced(bi_out_region, {p, -1}), 1);
    // Coordinate space 2 gives error 137 here, where collision gives 139.
    mem[p + L_coord_space] = 2;
    EXPECT_RUNTIME_ERROR(137, out_region(p, 3));
    mem[p + L_coord_space] = 0;
    // Graph 5 was never added to file 0, so error 121.
    mem[p + L_graphic] = 5;
    EXPECT_RUNTIME_ERROR(121, out_region(p, 3));
    // Values that are not live processes lie outside every region.
    for (int32_t v : {0, p + 1, p + REC, INT32_MIN, INT32_MAX, id_init - REC}) EXPECT_EQ(out_region(v, 3), 1) << v;
}

TEST_F(Geometry, GraphicInfo) {
    add_graph(0, 1, solid(11, 7));                            // no control points
    add_graph_points(0, 2, solid(20, 30), {{65535, 4}});      // point 0 undefined
    add_graph_points(0, 3, solid(20, 30), {{40000, 3}, {1, 1}});  // read unsigned
    // Queries 0 and 1 give width and height, 2 and 3 the x and y of control point 0; with no
    // point, or x 65535, the centre is given instead: 11 / 2 = 5, 7 / 2 = 3, and 20 / 2 = 10, 30 /
    // 2 = 15.
    struct Case {
        int32_t graph, query, want;
    } cases[] = {{1, 0, 11}, {1, 1, 7}, {1, 2, 5}, {1, 3, 3}, {2, 2, 10},
                 {2, 3, 15}, {3, 2, 40000}, {3, 3, 3}, {3, 0, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(qortest::call_builtin(bi_graphic_info, {0, c.graph, c.query}), c.want)
            << "graph " << c.graph << " query " << c.query;
    // Query 4 is past the last one: silenced, the built-in answers 0, otherwise error 138.
    EXPECT_EQ(qortest::call_silenced(bi_graphic_info, {0, 1, 4}), 0);
    EXPECT_RUNTIME_ERROR(138, qortest::call_builtin(bi_graphic_info, {0, 1, 4}));
    // File 64 gives 109, graph 0 gives 110, file 5 where nothing was added gives 111, and graph 9
    // missing from file 0 gives 121.
    EXPECT_RUNTIME_ERROR(109, qortest::call_builtin(bi_graphic_info, {64, 1, 0}));
    EXPECT_RUNTIME_ERROR(110, qortest::call_builtin(bi_graphic_info, {0, 0, 0}));
    EXPECT_RUNTIME_ERROR(111, qortest::call_builtin(bi_graphic_info, {5, 1, 0}));
    EXPECT_RUNTIME_ERROR(121, qortest::call_builtin(bi_graphic_info, {0, 9, 0}));
}

TEST_F(Geometry, GetRealPoint) {
    // 30 x 20; point 0 (reference) at (10, 10), point 1 ten pixels right
    // of it, point 2 at (4, 16): 6 left and 6 below.
    add_graph_points(0, 1, solid(30, 20), {{10, 10}, {20, 10}, {4, 16}});
    int32_t me = spawn({2, 1, 100, 100});
    // Word addresses of the two variables get_real_point writes the point's position into.
    constexpr int32_t XV = 1650, YV = 1651;
    struct Case {
        int32_t point, flags, scale, rotation, denominator, x, y, want_x, want_y;
        const char* what;
    } cases[] = {
        {0, 0, 100, 0, 0, 100, 100, 100, 100, "point 0 is the position"},
        {0, 3, 250, 77000, 0, 100, 100, 100, 100, "whatever the transform"},
        {1, 0, 100, 0, 0, 100, 100, 110, 100, "natural size"},
        {2, 0, 100, 0, 0, 100, 100, 94, 106, "left and below"},
        {2, 3, 100, 0, 0, 100, 100, 106, 94, "mirrored both ways"},
        {2, 0, 150, 0, 0, 100, 100, 91, 109, "scaled: 6 * 150 / 100 = 9"},
        {2, 1, 50, 0, 0, 100, 100, 103, 103, "scaled and mirrored"},
        {1, 0, 100, 90000, 0, 100, 100, 99, 90, "a quarter turn: the cosine term is a tiny negative"},
        {1, 0, 100, 180000, 0, 100, 100, 90, 100, "half a turn"},
        {1, 0, 200, -90000, 0, 100, 100, 99, 119, "a quarter turn back, doubled: 100 + 19.99999... truncates to 119"},
        {1, 0, 100, 0, 10, 1000, 1000, 1100, 1000, "through the divisor and back"},
        {1, 0, 100, 0, 3, 1001, 500, 1029, 498, "the divisor truncates: (333 + 10) * 3, 166 * 3"},
    };
    // set rewrites the whole record with denominator 0, so the case's divisor goes in after it.
    for (const Case& c : cases) {
        set(me, {2, 1, c.x, c.y, c.flags, c.scale, c.rotation});
        mem[me + L_coord_denominator] = c.denominator;
        // -1 marks both variables, so a case where nothing was written fails visibly.
        mem[XV] = mem[YV] = -1;
        id = me;
        // The built-in answers the point number it was asked for.
        EXPECT_EQ(qortest::call_builtin(bi_get_real_point, {c.point, XV, YV}), c.point) << c.what;
        EXPECT_EQ(mem[XV], c.want_x) << c.what;
        EXPECT_EQ(mem[YV], c.want_y) << c.what;
    }
    set(me, {2, 1, 100, 100});
    id = me;
    // The graph has points 0..2 only, so 3 and -1 both give 133; a variable address of -5 gives
    // 122.
    EXPECT_RUNTIME_ERROR(133, qortest::call_builtin(bi_get_real_point, {3, XV, YV}));
    EXPECT_RUNTIME_ERROR(133, qortest::call_builtin(bi_get_real_point, {-1, XV, YV}));
    EXPECT_RUNTIME_ERROR(122, qortest::call_builtin(bi_get_real_point, {1, -5, YV}));
    mem[XV] = 7;
    // Silenced, the call still answers the point number though the y address mem_limit is refused.
    EXPECT_EQ(qortest::call_silenced(bi_get_real_point, {1, XV, int32_t(mem_limit)}), 1);
    EXPECT_EQ(mem[XV], 7) << "nothing is written when either variable is outside";
    // Graph 2 was never added in this test, so error 121.
    mem[me + L_graphic] = 2;
    EXPECT_RUNTIME_ERROR(121, qortest::call_builtin(bi_get_real_point, {0, XV, YV}));
    // A huge scale gives some answer, never undefined arithmetic.
    set(me, {2, 1, 100, 100, 0, INT32_MAX, 45000});
    id = me;
    // Only the returned point number is checked; the written position is not.
    EXPECT_EQ(qortest::call_builtin(bi_get_real_point, {1, XV, YV}), 1);
}

}  // namespace
}  // namespace collisiontest
