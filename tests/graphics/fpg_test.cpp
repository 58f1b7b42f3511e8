// FPG collections: the record walk, the slots they load into, unloading,
// errors, and the palette a file brings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "graphics/graphic_formats.h"
#include "tests/graphics/store_support.h"

using namespace storetest;
using gfx::Graph;

namespace {

// Builds a graph whose pixels all equal `fill`, or the low byte of the code when `fill` is 0, so
// each record's pixels show which graph it is. For example, graph(7, 2, 2) gives four bytes of 7.
Graph graph(int32_t code, int32_t w, int32_t h, uint8_t fill = 0) {
    Graph gr;
    gr.code = code;
    gr.width = w;
    gr.height = h;
    gr.pixels = Bytes(size_t(w) * size_t(h), fill ? fill : uint8_t(code));
    return gr;
}

// ---- The walk, on a buffer ----

struct WalkCase {
    // Label printed with every failed expectation, so a failure names its case.
    std::string what;
    std::vector<Graph> graphs;
    std::map<int32_t, size_t> found;  // code -> index of the record that holds it
    // Whether fpg_walk is expected to report the file as damaged. The pointers expected in `found`
    // are checked either way.
    bool damaged;
    Bytes trailer = {};  // bytes after the last record
};

// Offsets of the records in a file built from `graphs`.
std::vector<size_t> offsets(const std::vector<Graph>& graphs) {
    // Each offset is the previous one plus the real byte size of the previous record. For a 2x2
    // graph and then a 3x1 graph, the result is FPG_FIRST_RECORD and FPG_FIRST_RECORD + 68.
    std::vector<size_t> at;
    size_t p = FPG_FIRST_RECORD;
    for (const Graph& gr : graphs) {
        at.push_back(p);
        // graph_record sizes the bytes from the header, points and pixels, not from the length
        // field. So the offsets still mark where the bytes lie when a case overrides the length.
        p += gfx::graph_record(gr).size();
    }
    return at;
}

// Overrides only the length field written in the header. The record's bytes stay the same, so the
// record can misstate its own size.
Graph with_length(Graph gr, int64_t length) {
    gr.length = length;
    return gr;
}
// Overrides only the point count written in the header. No point bytes are added or removed.
Graph with_points(Graph gr, int32_t count) {
    gr.point_count = count;
    return gr;
}

TEST(FpgWalk, EntersRecordsUntilTheRulesStopIt) {
    // Record lengths are 64 + pixels here: 2x2 gives 68, 3x1 gives 67.
    Graph two_by_two = graph(5, 2, 2);
    // A 3x1 graph carrying five pixel bytes, so its record holds 69 bytes instead of 67. The walk
    // must step by the length field to land on code 8.
    Graph spare = graph(6, 3, 1);
    spare.pixels.resize(5, 0);  // the record is 2 bytes longer than it needs
    // Sizes used below: graph(6, 1, 1) makes a 65-byte record. A length of 66 therefore runs one
    // byte past the file end. A 4x4 graph needs 80 bytes but claims 79. One claimed point needs 69
    // bytes but the length is 65. Two trailing bytes still leave the walk clean, while ten
    // trailing bytes starting with code 9 and length 65 count as damage.
    const WalkCase cases[] = {
        {"every record under its code", {graph(1, 2, 2), graph(999, 3, 1), graph(42, 1, 1)}, {{1, 0}, {999, 1}, {42, 2}}, false},
        {"code 0 ends the walk", {graph(1, 2, 2), graph(0, 1, 1), graph(3, 1, 1)}, {{1, 0}}, false},
        {"code 1000 ends the walk", {graph(1, 2, 2), graph(1000, 1, 1), graph(3, 1, 1)}, {{1, 0}}, false},
        {"a negative code ends the walk", {graph(7, 1, 1), graph(-7, 1, 1), graph(3, 1, 1)}, {{7, 0}}, false},
        {"the later of two equal codes wins", {graph(4, 1, 1), graph(4, 2, 2), graph(9, 1, 1)}, {{4, 1}, {9, 2}}, false},
        {"length gives the distance to the next record", {spare, graph(8, 1, 1)}, {{6, 0}, {8, 1}}, false},
        {"a few bytes after the last record", {graph(2, 1, 1)}, {{2, 0}}, false, {0xAA, 0xBB}},
        // Damaged records end the walk; those before them stay.
        {"length 0", {two_by_two, with_length(graph(6, 1, 1), 0), graph(7, 1, 1)}, {{5, 0}}, true},
        {"negative length", {two_by_two, with_length(graph(6, 1, 1), -65)}, {{5, 0}}, true},
        {"length past the end of the file", {two_by_two, with_length(graph(6, 1, 1), 66)}, {{5, 0}}, true},
        {"pixels beyond the length", {two_by_two, with_length(graph(6, 4, 4), 64 + 15), graph(7, 1, 1)}, {{5, 0}}, true},
        {"point count beyond the record", {two_by_two, with_points(graph(6, 1, 1), 1), graph(7, 1, 1)}, {{5, 0}}, true},
        {"huge point count", {two_by_two, with_points(graph(6, 1, 1), 0x40000000)}, {{5, 0}}, true},
        {"negative point count", {two_by_two, with_points(graph(6, 1, 1), -1)}, {{5, 0}}, true},
        {"negative width", {two_by_two, [] { Graph x = graph(6, 1, 1); x.width = -1; return x; }()}, {{5, 0}}, true},
        {"header cut by the end of the file", {graph(2, 1, 1)}, {{2, 0}}, true, {9, 0, 0, 0, 65, 0, 0, 0, 1, 1}},
    };
    // Every code from 0 to FPG_CODES - 1 is checked, not just those in `found`. A stray entry for
    // an unlisted code fails as surely as a missing one.
    for (const WalkCase& c : cases) {
        Bytes file = gfx::fpg_file(gfx::ramp_palette(), c.graphs);
        file.insert(file.end(), c.trailer.begin(), c.trailer.end());
        // The table starts all null, so codes the walk never reaches must stay null.
        std::vector<uint8_t*> table(FPG_CODES, nullptr);
        FpgWalk w = fpg_walk(file.data(), file.size(), table.data());
        EXPECT_EQ(w.damaged, c.damaged) << c.what;
        std::vector<size_t> at = offsets(c.graphs);
        for (int32_t code = 0; code < FPG_CODES; code++) {
            auto it = c.found.find(code);
            // The expected pointer is the record's own address inside `file`. The walk must point
            // into the buffer rather than copy the records out.
            uint8_t* want = it == c.found.end() ? nullptr : file.data() + at[it->second];
            EXPECT_EQ(table[code], want) << c.what << ": code " << code;
        }
    }
}

TEST(FpgWalk, RecordsAreUsedInPlace) {
    Graph gr = graph(12, 3, 2);
    // 65535 is read back as 65535, not -1, which shows the point fields are taken as unsigned
    // 16-bit values.
    gr.points = {{1, 0}, {65535, 7}};
    gr.pixels = {1, 2, 3, 4, 5, 6};
    Bytes file = gfx::fpg_file(gfx::ramp_palette(), {gr});
    std::vector<uint8_t*> table(FPG_CODES, nullptr);
    fpg_walk(file.data(), file.size(), table.data());
    uint8_t* r = table[12];
    // ASSERT stops the test here, because every read below dereferences `r`.
    ASSERT_EQ(r, file.data() + FPG_FIRST_RECORD);
    EXPECT_EQ(graph_width(r), 3);
    EXPECT_EQ(graph_height(r), 2);
    EXPECT_EQ(graph_point_count(r), 2);
    EXPECT_EQ(graph_point_x(r, 1), 65535);
    EXPECT_EQ(graph_point_y(r, 1), 7);
    EXPECT_EQ(pixels_of(r), gr.pixels);
}

// ---- The built-ins ----

class Fpg : public StoreTest {
   protected:
    // Writes an FPG of one graph per code given (pixels = the code).
    void make(const std::string& file, std::vector<int32_t> codes, const Bytes& pal = gfx::ramp_palette()) {
        std::vector<Graph> graphs;
        // Every graph is 2x2 with its pixels equal to its code, so a lookup can be checked against
        // Bytes(4, code).
        for (int32_t c : codes) graphs.push_back(graph(c, 2, 2));
        write_file(file, gfx::fpg_file(pal, graphs));
    }
    int32_t unload_fpg(int32_t n) { return call(B_UNLOAD_FPG, bi_unload_fpg, {n}); }
};

// Loads take the lowest free slot. After slot 1 is unloaded, both of its pointers are null, the
// next load refills slot 1, and the one after that goes on to 3.
TEST_F(Fpg, SlotsAreTakenLowestFirstAndReused) {
    make("a.fpg", {1});
    EXPECT_EQ(load_fpg("a.fpg"), 0);
    EXPECT_EQ(load_fpg("a.fpg"), 1);
    EXPECT_EQ(load_fpg("a.fpg"), 2);
    EXPECT_EQ(unload_fpg(1), 0);
    EXPECT_EQ(g[1].file_image, nullptr);
    EXPECT_EQ(g[1].code_table, nullptr);
    EXPECT_EQ(load_fpg("a.fpg"), 1);
    EXPECT_EQ(load_fpg("a.fpg"), 3);
}

TEST_F(Fpg, GraphsAreFoundByFileAndCode) {
    make("a.fpg", {3, 7});
    make("b.fpg", {7});
    // Replaces the b.fpg just written with a 4x1 graph of pixel 99. Code 7 in slot 1 then differs
    // from code 7 in slot 0.
    write_file("b.fpg", gfx::fpg_file(gfx::ramp_palette(), {graph(7, 4, 1, 99)}));
    ASSERT_EQ(load_fpg("a.fpg"), 0);
    ASSERT_EQ(load_fpg("b.fpg"), 1);
    EXPECT_EQ(pixels_of(graph_lookup(0, 3)), Bytes(4, 3));
    EXPECT_EQ(pixels_of(graph_lookup(0, 7)), Bytes(4, 7));
    EXPECT_EQ(pixels_of(graph_lookup(1, 7)), Bytes(4, 99));
    // File 1 holds only code 7, so graph_find yields null for code 3 there.
    EXPECT_EQ(graph_find(1, 3), nullptr);
}

TEST_F(Fpg, SlotZeroSharesItsTableWithTheMaps) {
    make("a.fpg", {5});
    // Map codes in file 0 start at 1000. The map is 3x3 with every pixel 8, which is checked after
    // the unload.
    int32_t map = new_map(3, 3, 1, 1, 8);
    ASSERT_EQ(map, 1000);
    ASSERT_EQ(load_fpg("a.fpg"), 0);
    EXPECT_NE(graph_find(0, 5), nullptr);
    EXPECT_NE(graph_find(0, 1000), nullptr);
    // Unloading slot 0 drops the file's codes but keeps its code table, since the map still lives
    // in it.
    EXPECT_EQ(unload_fpg(0), 0);
    EXPECT_EQ(graph_find(0, 5), nullptr) << "the file's graphs go";
    ASSERT_NE(graph_find(0, 1000), nullptr) << "the maps stay";
    EXPECT_EQ(pixels_of(graph_find(0, 1000)), Bytes(9, 8));
    EXPECT_NE(g[0].code_table, nullptr);
    EXPECT_EQ(load_fpg("a.fpg"), 0) << "slot 0 is free again";
}

TEST_F(Fpg, DamagedRecordKeepsTheGraphsBeforeIt) {
    // The zero length on code 2 ends the walk. Code 3 is lost as well, even though its bytes are
    // intact.
    write_file("d.fpg", gfx::fpg_file(gfx::ramp_palette(), {graph(1, 2, 2), with_length(graph(2, 2, 2), 0), graph(3, 1, 1)}));
    ASSERT_EQ(load_fpg("d.fpg"), 0);
    EXPECT_NE(graph_find(0, 1), nullptr);
    EXPECT_EQ(graph_find(0, 2), nullptr);
    EXPECT_EQ(graph_find(0, 3), nullptr);
}

TEST_F(Fpg, Errors) {
    make("a.fpg", {1});
    Bytes not_fpg = gfx::fpg_file(gfx::ramp_palette(), {graph(1, 1, 1)});
    // Changes one byte of the eight-byte magic. Everything after it is still a valid FPG.
    not_fpg[3] = 0;
    write_file("magic.fpg", not_fpg);
    Bytes cut = gfx::fpg_file(gfx::ramp_palette(), {});
    cut.resize(1000);  // the magic, but not the palette and ranges
    write_file("cut.fpg", cut);
    EXPECT_RUNTIME_ERROR(105, load_fpg("missing.fpg"));
    EXPECT_RUNTIME_ERROR(106, load_fpg("magic.fpg"));
    EXPECT_RUNTIME_ERROR(106, load_fpg("cut.fpg"));
    EXPECT_RUNTIME_ERROR(109, unload_fpg(64));
    EXPECT_RUNTIME_ERROR(109, unload_fpg(-1));
    EXPECT_RUNTIME_ERROR(109, unload_fpg(5));
    // Fills every slot in order, exiting with status 1 if any load lands elsewhere. A misplaced
    // slot therefore cannot pass as error 104. The final load then finds no free slot.
    EXPECT_RUNTIME_ERROR(104, {
        for (int i = 0; i < MAX_FILES; i++)
            if (load_fpg("a.fpg") != i) std::exit(1);
        load_fpg("a.fpg");
    });
}

TEST_F(Fpg, IgnoredErrorsLeaveTheStoreAsItWas) {
    make("a.fpg", {1});
    Bytes not_fpg = gfx::fpg_file(gfx::ramp_palette(), {graph(1, 1, 1)});
    // An upper-case first letter is enough to fail the magic check.
    not_fpg[0] = 'F';
    write_file("magic.fpg", not_fpg);
    ASSERT_EQ(load_fpg("a.fpg"), 0);
    for (const char* bad : {"missing.fpg", "magic.fpg"}) {
        // Silenced, a rejected load returns 0 and must not claim slot 1.
        EXPECT_EQ(call_silenced(B_LOAD_FPG, bi_load_fpg, {name(bad)}), 0) << bad;
        EXPECT_EQ(g[1].file_image, nullptr) << bad;
        EXPECT_EQ(g[1].code_table, nullptr) << bad;
    }
    EXPECT_EQ(load_fpg("a.fpg"), 1) << "a rejected file leaves its slot free";

    // All slots taken: 0 and nothing changes.
    for (int i = 2; i < MAX_FILES; i++) ASSERT_EQ(load_fpg("a.fpg"), i);
    // With all MAX_FILES slots taken, a silenced load returns 0.
    EXPECT_EQ(call_silenced(B_LOAD_FPG, bi_load_fpg, {name("a.fpg")}), 0);

    // Unloading an empty slot still clears its table (there is none).
    EXPECT_EQ(call_silenced(B_UNLOAD_FPG, bi_unload_fpg, {3}), 0);
    // Unloading the same empty slot a second time also returns 0 and leaves its table null.
    EXPECT_EQ(call_silenced(B_UNLOAD_FPG, bi_unload_fpg, {3}), 0);
    EXPECT_EQ(g[3].code_table, nullptr);
    // Slot 64 is out of range; silenced, it returns 0 like the other failures.
    EXPECT_EQ(call_silenced(B_UNLOAD_FPG, bi_unload_fpg, {64}), 0);
}

// A palette of 256 distinct colours.
Bytes distinct_palette() {
    // Red is i % 64, green is 20 * (i / 64) and blue is 5, so i can be recovered as red + 64 *
    // green / 20. For example, i = 70 gives (6, 20, 5), and no two entries match.
    Bytes p(768);
    for (int i = 0; i < 256; i++) {
        p[3 * i] = uint8_t(i % 64);
        p[3 * i + 1] = uint8_t((i / 64) * 20);
        p[3 * i + 2] = 5;
    }
    return p;
}

TEST_F(Fpg, FirstFileBringsItsPalette) {
    Bytes first = distinct_palette(), second = gfx::ramp_palette(7);
    make("a.fpg", {1}, first);
    make("b.fpg", {1}, second);
    load_fpg("a.fpg");
    EXPECT_EQ(Bytes(paleta, paleta + 768), first);
    load_fpg("b.fpg");
    // Loading a second file while a palette is loaded leaves `paleta` unchanged.
    EXPECT_EQ(Bytes(paleta, paleta + 768), first) << "only the first palette is adopted";
}

TEST_F(Fpg, ForcedPaletteRemapsTheGraphs) {
    // The game's palette P; the file's palette Q has P's colour 3p + 10
    // (mod 256) at index p, so pixel p must become 3p + 10, 0 staying 0.
    Bytes P = distinct_palette(), Q(768);
    // 3 is odd, so p -> 3p + 10 mod 256 is a bijection and Q is a reordering of P. For example, 50
    // -> 160, 200 -> 98 and 255 -> 7.
    auto target = [](int p) { return (3 * p + 10) % 256; };
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) Q[3 * i + c] = P[3 * target(i) + c];
    std::memcpy(paleta, P.data(), 768);
    nueva_paleta();
    // Marks a palette as already loaded, so loading q.fpg does not adopt Q over P.
    paleta_cargada = 1;
    const Bytes px = {0, 1, 2, 50, 100, 200, 255, 7};
    for (uint8_t p : px) {
        // Pixel 0 is excluded because it stays 0 rather than being mapped through target.
        if (p) {
            ASSERT_NE(target(p), last_c1) << "the system font's colour is never a match";
        }
    }
    Graph gr = graph(9, 4, 2);
    gr.pixels = px;
    write_file("q.fpg", gfx::fpg_file(Q, {gr, graph(10, 1, 1, 50)}));

    adaptar_paleta = 0;
    ASSERT_EQ(load_fpg("q.fpg"), 0);
    EXPECT_EQ(pixels_of(graph_find(0, 9)), px) << "nothing is remapped unless the palette is forced";

    adaptar_paleta = 1;
    // The second load goes to slot 1, so the unmapped copy in slot 0 is kept alongside the
    // remapped one.
    ASSERT_EQ(load_fpg("q.fpg"), 1);
    Bytes want;
    for (uint8_t p : px) want.push_back(p ? uint8_t(target(p)) : 0);
    EXPECT_EQ(pixels_of(graph_find(1, 9)), want);
    // Graph 10 is one pixel of 50, which must become 160.
    EXPECT_EQ(pixels_of(graph_find(1, 10)), Bytes(1, uint8_t(target(50))));
    // A forced palette remaps the pixels but leaves the game's palette as P.
    EXPECT_EQ(Bytes(paleta, paleta + 768), P);
}

}  // namespace
