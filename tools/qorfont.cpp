// qorfont: makes FNT fonts from TrueType/OpenType fonts and from glyph
// sheets, and turns fonts back into glyph sheets for viewing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/fonts.h"
#include "graphics/palette.h"
#include "tools/font/font_data.h"
#include "tools/font/sheet.h"
#include "tools/font/truetype.h"
#include "tools/gfx/image.h"

using namespace qorfont;

namespace {

const char* const HELP =
    "usage: qorfont ttf FONT OUT.fnt --size PIXELS [options]\n"
    "       qorfont sheet PICTURE OUT.fnt [--cell WxH] [--first CODE] [--fixed] [options]\n"
    "       qorfont view FONT.fnt OUT.pcx|OUT.bmp\n"
    "       qorfont info FONT.fnt\n"
    "\n"
    "ttf    renders a TrueType or OpenType font with FreeType at a pixel size.\n"
    "       Without --threshold glyphs come from FreeType's monochrome renderer\n"
    "       (no anti-aliasing); --threshold T (1..255) renders grey levels and\n"
    "       lights the pixels of level T or more. Codes are read as code page\n"
    "       437 (the accented letters at 128..165). Default range 32-126.\n"
    "sheet  reads glyphs from a PCX or 8-bit BMP picture: a grid of 16 cells a\n"
    "       row, the top-left cell holding code --first (default 0), cells of\n"
    "       --cell WxH pixels (default: a sixteenth of the picture each way).\n"
    "       Colour 0 is transparent; row 0 of a cell is the top of the line.\n"
    "       Each glyph is its cell's ink trimmed, plus one column of spacing;\n"
    "       an empty cell is a missing glyph. --fixed keeps whole cell widths.\n"
    "view   writes all 256 glyphs as a sheet (PCX or BMP by the extension)\n"
    "       and prints its cell size, so `sheet --cell` reads it back.\n"
    "info   prints the font's metrics and every glyph.\n"
    "\n"
    "options of ttf and sheet:\n"
    "  --colour C        colour 1..255 of every lit pixel (ttf default 15)\n"
    "  --palette FILE    the font's palette, from a PAL, FPG, FNT, MAP, PCX or\n"
    "                    BMP file (ttf default: the runtime's default palette;\n"
    "                    sheet default: the picture's, its colours moved to the\n"
    "                    nearest of the given palette when one is given)\n"
    "  --range A-B       only codes A..B (0..255)\n"
    "\n"
    "Errors are printed as `qorfont: what: why` with exit status 1; no file\n"
    "is written then.\n";

// Returns 1 so commands can return it directly; bool helpers use the comma form fail(...), false.
int fail(const std::string& where, const std::string& why) {
    std::fprintf(stderr, "qorfont: %s: %s\n", where.c_str(), why.c_str());
    return 1;
}

// The whole string must be a decimal within lo..hi: "12x", an overflow (errno set) or 0 for a
// range 1..255 is refused; strtol skips leading spaces, so " 12" passes.
bool parse_int(const std::string& s, long lo, long hi, long& out) {
    if (s.empty()) return false;
    char* end;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end || errno || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits at the first separator, so "8x16" gives 8 and 16 and "10-20" gives 10 and 20; both halves
// use the same bounds.
bool parse_pair(const std::string& s, char sep, long lo, long hi, long& a, long& b) {
    size_t p = s.find(sep);
    return p != std::string::npos && parse_int(s.substr(0, p), lo, hi, a) && parse_int(s.substr(p + 1), lo, hi, b);
}

// names holds the positional arguments; colour 0 means --colour was not given, and
// first_code/last_code matter only when range is set.
struct Common {
    std::vector<std::string> names;
    long colour = 0, first_code = 0, last_code = 255;
    bool range = false;
    std::string palette;
};

// Options shared by ttf and sheet; the command's own options are passed
// in `own` (name -> handler). False after printing an error.
template <typename Own>
bool parse_options(const std::vector<std::string>& args, Common& c, Own own) {
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // again.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return fail(a, "needs a value"), false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--colour" || a == "--color") {
            if (!value(v)) return false;
            if (!parse_int(v, 1, 255, c.colour)) return fail(a, "a colour 1..255, not '" + v + "'"), false;
        } else if (a == "--palette") {
            if (!value(v)) return false;
            c.palette = v;
        } else if (a == "--range") {
            if (!value(v)) return false;
            if (!parse_pair(v, '-', 0, 255, c.first_code, c.last_code) || c.first_code > c.last_code)
                return fail(a, "codes A-B with 0 <= A <= B <= 255, not '" + v + "'"), false;
            c.range = true;
        } else if (a.size() > 1 && a[0] == '-') {
            int r = own(a, i);
            if (r < 0) return fail(a, "unknown option"), false;
            if (r == 0) return false;
        } else {
            c.names.push_back(a);
        }
    }
    // Options may sit anywhere; the two names are taken in the order given, input first.
    if (c.names.size() != 2) return fail("usage", "give the input and the output file (see --help)"), false;
    return true;
}

// Replaces the font's palette with the one of `path`, moving the pixels to
// its nearest colours (colour 0 stays transparent).
bool apply_palette(FontData& font, const std::string& path, bool remap) {
    std::array<uint8_t, 768> pal;
    std::string err;
    if (!qorgfx::read_palette(path, pal, err)) return fail(path, err), false;
    // With remap off only the palette is swapped and the pixel indexes stay as they were.
    if (remap) {
        // build_remap_table works against the runtime's global palette, so the new palette is
        // copied there first; the table maps each index of the font's current palette, and every
        // glyph pixel goes through it.
        std::memcpy(qor::paleta, pal.data(), 768);
        qor::last_c1 = 0;  // no system font here: only colour 0 is kept out
        uint8_t table[256];
        qor::build_remap_table(font.palette.data(), table);
        for (GlyphData& g : font.glyphs)
            for (uint8_t& p : g.pixels) p = table[p];
    }
    font.palette = pal;
    return true;
}

int finish(FontData& font, const Common& c, const std::string& out) {
    // --range blanks the glyphs outside A..B: 32-126 leaves 0..31 and 127..255 empty.
    if (c.range)
        for (int code = 0; code < 256; code++)
            if (code < c.first_code || code > c.last_code) font.glyphs[code] = GlyphData{};
    std::vector<uint8_t> bytes = fnt_bytes(font);
    // The bytes are checked before writing, so a font that would fail the check leaves no file.
    if (qor::check_fnt(bytes.data(), bytes.size()) != qor::FntCheck::ok) return fail(out, "the font would be damaged");
    if (!write_whole(out, bytes)) return fail(out, "cannot be written");
    return 0;
}

int cmd_ttf(const std::vector<std::string>& args) {
    Common c;
    TrueTypeOptions opt;
    long size = 0, threshold = 0;
    // The ttf command's own options, both taking a value.
    bool ok = parse_options(args, c, [&](const std::string& a, size_t& i) -> int {
        if (a != "--size" && a != "--threshold") return -1;
        if (i + 1 >= args.size()) return fail(a, "needs a value"), 0;
        const std::string& v = args[++i];
        if (a == "--size" && !parse_int(v, 1, 1000, size)) return fail(a, "a pixel size 1..1000, not '" + v + "'"), 0;
        if (a == "--threshold" && !parse_int(v, 1, 255, threshold))
            return fail(a, "a grey level 1..255, not '" + v + "'"), 0;
        return 1;
    });
    if (!ok) return 1;
    // size stays 0 only when --size was not given, since parse_int accepts 1..1000.
    if (!size) return fail("--size", "the pixel size is required");
    opt.pixel_size = int(size);
    opt.threshold = int(threshold);
    // Without --colour the default of TrueTypeOptions stands.
    if (c.colour) opt.colour = int(c.colour);
    if (c.range) opt.first = int(c.first_code), opt.last = int(c.last_code);
    FontData font;
    // The default palette is set first, so apply_palette below swaps it without remapping:
    // rendered pixels already hold the colour index asked for.
    std::memcpy(font.palette.data(), qor::system_dac, 768);
    std::string err;
    if (!font_from_truetype(c.names[0], opt, font, err)) return fail(c.names[0], err);
    if (!c.palette.empty() && !apply_palette(font, c.palette, false)) return 1;
    return finish(font, c, c.names[1]);
}

int cmd_sheet(const std::vector<std::string>& args) {
    Common c;
    SheetOptions opt;
    bool ok = parse_options(args, c, [&](const std::string& a, size_t& i) -> int {
        // --fixed takes no value; the comma form sets the flag and returns 1.
        if (a == "--fixed") return opt.fixed = true, 1;
        if (a != "--cell" && a != "--first") return -1;
        if (i + 1 >= args.size()) return fail(a, "needs a value"), 0;
        const std::string& v = args[++i];
        long x, y;
        if (a == "--cell") {
            if (!parse_pair(v, 'x', 1, 4096, x, y)) return fail(a, "a cell size WxH, not '" + v + "'"), 0;
            opt.cell_w = int(x), opt.cell_h = int(y);
        } else {
            if (!parse_int(v, 0, 255, x)) return fail(a, "a code 0..255, not '" + v + "'"), 0;
            opt.first = int(x);
        }
        return 1;
    });
    if (!ok) return 1;
    qorgfx::Image img;
    std::string err;
    // Code 0 asks for an FPG's only graph; a true-colour picture comes back with its own palette,
    // so the sheet reader always sees indexes.
    if (!qorgfx::read_image(c.names[0], 0, img, err)) return fail(c.names[0], err);
    FontData font;
    if (!font_from_sheet(img, opt, font, err)) return fail(c.names[0], err);
    // --colour paints every non-zero pixel one index, so the remap below is then skipped; without
    // it the sheet's colours are moved to the given palette.
    if (c.colour)
        for (GlyphData& g : font.glyphs)
            for (uint8_t& p : g.pixels)
                if (p) p = uint8_t(c.colour);
    if (!c.palette.empty() && !apply_palette(font, c.palette, !c.colour)) return 1;
    return finish(font, c, c.names[1]);
}

int cmd_view(const std::vector<std::string>& args) {
    // view and info take positional arguments only, so any other count is a usage error.
    if (args.size() != 2) return fail("usage", "qorfont view FONT.fnt OUT.pcx|OUT.bmp");
    FontData font;
    std::string err;
    if (!read_fnt(args[0], font, err)) return fail(args[0], err);
    std::string ext = qorgfx::extension_of(args[1]);
    // The extension is checked before the sheet is made, as write_image picks its format by it.
    if (ext != "pcx" && ext != "bmp") return fail(args[1], "the sheet is written as .pcx or .bmp");
    int cw, ch;
    qorgfx::Image img = sheet_from_font(font, cw, ch);
    if (!qorgfx::write_image(args[1], img, err)) return fail(args[1], err);
    // Printed so that sheet --cell can read the sheet back.
    std::printf("cells %dx%d\n", cw, ch);
    return 0;
}

int cmd_info(const std::vector<std::string>& args) {
    if (args.size() != 1) return fail("usage", "qorfont info FONT.fnt");
    std::vector<uint8_t> data;
    FontData font;
    std::string err;
    if (!read_fnt(args[0], font, err)) return fail(args[0], err);
    // The raw bytes are read again for measure_font, which works on the file's bytes; read_fnt has
    // already accepted the file.
    qorgfx::read_file(args[0], data);
    qor::FontMetrics m = qor::measure_font(data.data());
    int count = 0;
    // A glyph counts when it has a width; the table below also lists glyphs with only a height.
    for (const GlyphData& g : font.glyphs) count += g.width != 0;
    std::printf("glyphs %d, average width %d, space width %d, line height %d\n", count, m.average_width,
                m.space_width, m.line_height);
    std::printf("code  width height y_offset\n");
    for (int c = 0; c < 256; c++) {
        const GlyphData& g = font.glyphs[c];
        if (g.width || g.height) std::printf("%4d %6d %6d %8d\n", c, g.width, g.height, g.y_offset);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised only as the first argument.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(HELP, stdout);
        return 0;
    }
    // With no arguments the help goes to standard error and the status is 1.
    if (args.empty()) {
        std::fputs(HELP, stderr);
        return 1;
    }
    const std::string cmd = args[0];
    // The command name is dropped, so each command sees only its own arguments.
    args.erase(args.begin());
    if (cmd == "ttf") return cmd_ttf(args);
    if (cmd == "sheet") return cmd_sheet(args);
    if (cmd == "view") return cmd_view(args);
    if (cmd == "info") return cmd_info(args);
    return fail(cmd, "unknown command (ttf, sheet, view, info; see --help)");
}
