// Texts drawn by the real runtime, read back from the frame dump: a font
// made by qorfont from DejaVu, loaded by the game, its texts placed by
// alignment and cut at the screen's edges; write_int of the smallest
// integer; texts moved and deleted under partial restore leave no trail,
// glyphs reaching above their line included; the text layer's depth
// against a process. Every expected pixel is worked out here from the
// font file's glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/fnt_reader.h"
#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

constexpr int W = 320, H = 200;
const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Frame {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(W) * H, 0);
    // Text s in font f with its box's top-left at (bx, by).
    void text(const fnttest::ReadFont& f, int bx, int by, const std::string& s) {
        int pen = bx;
        for (unsigned char c : s) {
            const fnttest::ReadGlyph& g = f.g[c];
            if (!g.width) {
                pen += f.space_width();
                continue;
            }
            for (int r = 0; r < g.height; r++)
                for (int k = 0; k < g.width; k++) {
                    int x = pen + k, y = by + g.y_offset + r;
                    uint8_t v = g.px[size_t(r * g.width + k)];
                    if (v && x >= 0 && y >= 0 && x < W && y < H) px[size_t(y) * W + x] = v;
                }
            pen += g.width;
        }
    }
    // Text s placed at (x, y) by alignment a.
    void aligned(const fnttest::ReadFont& f, int x, int y, int a, const std::string& s) {
        int w = f.text_width(s), h = f.line_height();
        text(f, x - (a % 3 == 1 ? w >> 1 : a % 3 == 2 ? w : 0), y - (a / 3 == 1 ? h >> 1 : a / 3 == 2 ? h : 0), s);
    }
    void box(int x0, int y0, int w, int h, uint8_t c) {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) px[size_t(y) * W + x] = c;
    }
};

std::string first_difference(const Frame& got, const Frame& want) {
    for (int i = 0; i < W * H; i++)
        if (got.px[size_t(i)] != want.px[size_t(i)])
            return "(" + std::to_string(i % W) + ", " + std::to_string(i / W) + ") is " +
                   std::to_string(got.px[size_t(i)]) + ", expected " + std::to_string(want.px[size_t(i)]);
    return "";
}

std::string pushes(std::initializer_list<std::string> vs) {
    std::string s;
    for (const std::string& v : vs) s += "    PUSH " + v + "\n";
    return s;
}
std::string call(const std::string& builtin) { return "    CALLB " + builtin + "\n    POP\n"; }

class TextFrames : public ::testing::Test {
   protected:
    void SetUp() override { dir_ = e2e::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    // Makes dv.fnt with qorfont; returns it as read by the test.
    fnttest::ReadFont make_dejavu(int size, int colour) {
        e2e::RunResult r = e2e::run({QORFONT_BIN, "ttf", DEJAVU, "dv.fnt", "--size", std::to_string(size), "--colour",
                                     std::to_string(colour)},
                                    {}, dir_);
        EXPECT_EQ(r.status, 0) << r.err;
        fnttest::ReadFont f = fnttest::read_fnt(e2e::read_file(dir_ + "/dv.fnt"));
        EXPECT_EQ(f.error, "");
        return f;
    }
    Frame dump(const std::string& game) {
        Frame f;
        std::string qor = e2e::assemble(dir_, "game", game);
        EXPECT_FALSE(qor.empty());
        if (qor.empty()) return f;
        e2e::RunResult r = e2e::run_game(qor, {}, {{"QORVANE_SHOT", dir_ + "/shot.pcx"}}, dir_);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        pcxtest::Image img;
        std::string problem = pcxtest::read_pcx(e2e::read_file(dir_ + "/shot.pcx"), img);
        EXPECT_EQ(problem, "");
        if (problem.empty() && img.width == W && img.height == H) f.px = img.pixels;
        return f;
    }
    std::string dir_;
};

const std::string LOAD_FONT = "    PUSH font\n    PUSH \"dv.fnt\"\n    CALLB load_fnt\n    ASSIGNPOP\n";
const std::string EXIT = "    PUSH \"\"\n    PUSH 0\n    CALLB exit\nend\n";

TEST_F(TextFrames, DejaVuTextsByAlignmentCutAtTheEdges) {
    fnttest::ReadFont f = make_dejavu(13, 15);
    std::string game = "global font\nglobal n = 0x80000000\nprogram main\n" + LOAD_FONT;
    struct T {
        int x, y, a;
        std::string s;
    } texts[] = {{20, 30, 0, "Qorvane Hg!"}, {160, 100, 4, "centre {y}"}, {-5, -3, 0, "edge"},
                 {330, 60, 2, "right@edge"}, {100, 205, 7, "below"},       {160, 198, 1, "cut at the bottom"}};
    Frame want;
    for (const T& t : texts) {
        game += "    PUSHG font\n" + pushes({std::to_string(t.x), std::to_string(t.y), std::to_string(t.a),
                                              "\"" + t.s + "\""}) + call("write");
        want.aligned(f, t.x, t.y, t.a, t.s);
    }
    game += "    PUSHG font\n" + pushes({"319", "199", "8", "n"}) + call("write_int");
    want.aligned(f, 319, 199, 8, "-2147483648");
    game += "    FRAME\n" + EXIT;
    EXPECT_EQ(first_difference(dump(game), want), "");
}

TEST_F(TextFrames, MovedAndDeletedTextsLeaveNoTrail) {
    fnttest::ReadFont f = make_dejavu(12, 40);
    // A second font whose 'B' reaches 3 rows above its line.
    std::string up(5452, '\0');
    up.replace(0, 8, std::string("fnt\x1a\x0d\x0a\0\0", 8));
    auto glyph = [&](int c, int w, int h, int yoff, uint8_t colour) {
        int32_t v[4] = {w, h, yoff, int32_t(up.size())};
        up.replace(1356 + 16 * size_t(c), 16, reinterpret_cast<const char*>(v), 16);
        up.append(size_t(w * h), char(colour));
    };
    glyph('A', 4, 6, 0, 50);
    glyph('B', 4, 7, -3, 51);
    ASSERT_TRUE(e2e::write_file(dir_ + "/up.fnt", up));
    fnttest::ReadFont u = fnttest::read_fnt(up);
    ASSERT_EQ(u.error, "");

    std::string game = "global font\nglobal up\nglobal t1\nglobal t3\ninit restore_mode = 0\nprogram main\n" +
                       LOAD_FONT + "    PUSH up\n    PUSH \"up.fnt\"\n    CALLB load_fnt\n    ASSIGNPOP\n";
    game += "    PUSH t1\n    PUSHG font\n" + pushes({"10", "10", "0", "\"moved\""}) + "    CALLB write\n    ASSIGNPOP\n";
    game += "    PUSHG font\n" + pushes({"100", "50", "0", "\"deleted\""}) + call("write");
    game += "    PUSH t3\n    PUSHG up\n" + pushes({"200", "100", "0", "\"ABAB\""}) + "    CALLB write\n    ASSIGNPOP\n";
    game += "    PUSHG font\n" + pushes({"0", "190", "0", "\"stays\""}) + call("write");
    game += "    FRAME\n";
    game += "    PUSHG t1\n" + pushes({"40", "20"}) + call("move_text");
    game += pushes({"2"}) + call("delete_text");
    game += "    PUSHG t3\n" + pushes({"230", "140"}) + call("move_text");
    game += "    FRAME\n    FRAME\n" + EXIT;
    Frame want;
    want.text(f, 40, 20, "moved");
    want.text(u, 230, 140, "ABAB");
    want.text(f, 0, 190, "stays");
    EXPECT_EQ(first_difference(dump(game), want), "");
}

TEST_F(TextFrames, TextDepthAgainstAProcess) {
    fnttest::ReadFont f = make_dejavu(16, 15);
    // A 30x12 block of colour 77 at (20, 20), depth 0; a text over it.
    for (int text_depth : {0, -1}) {
        std::string game = "global font\nglobal m\ninit text_depth = " + std::to_string(text_depth) +
                           "\nprogram main\n" + LOAD_FONT;
        game += "    PUSH m\n" + pushes({"30", "12", "0", "0", "77"}) + "    CALLB new_map\n    ASSIGNPOP\n";
        game += "    PUSHG m\n" + pushes({"20", "20"}) + "    CALLP block\n    POP\n";
        game += "    PUSHG font\n" + pushes({"15", "18", "0", "\"WWW\""}) + call("write");
        game += "    FRAME\n" + EXIT;
        game += "process block(graphic, pos_x, pos_y)\n.forever:\n    FRAME\n    JMP .forever\nend\n";
        Frame want;
        // Equal depths: the process is drawn last, on top; a nearer text
        // layer goes over it.
        if (text_depth == 0) {
            want.text(f, 15, 18, "WWW");
            want.box(20, 20, 30, 12, 77);
        } else {
            want.box(20, 20, 30, 12, 77);
            want.text(f, 15, 18, "WWW");
        }
        EXPECT_EQ(first_difference(dump(game), want), "") << "text_depth " << text_depth;
    }
}

TEST_F(TextFrames, TemporaryStringsAreEmptiedBeforeDrawing) {
    // A text showing itoa's temporary string shows nothing: the temporary
    // slots are emptied before the layer is drawn. The other text shows.
    fnttest::ReadFont f = make_dejavu(12, 15);
    std::string game = "global font\nprogram main\n" + LOAD_FONT;
    game += "    PUSHG font\n" + pushes({"10", "10", "0", "12345"}) + "    CALLB itoa\n" + call("write");
    game += "    PUSHG font\n" + pushes({"10", "50", "0", "\"shown\""}) + call("write");
    game += "    FRAME\n    FRAME\n" + EXIT;
    Frame want;
    want.text(f, 10, 50, "shown");
    EXPECT_EQ(first_difference(dump(game), want), "");
}

}  // namespace
