// qorgfx: converts pictures to and from the runtime's graphic formats.
//
//   qorgfx convert IN OUT [--code N]   one graph: PNG, MAP, PCX, BMP or an FPG's
//                                      graph N, written as MAP, PCX or BMP
//   qorgfx fpg OUT [--palette FILE] [--list FILE]... [CODE=FILE[@X,Y]...]...
//                                      builds an FPG from PNG, BMP, PCX and MAP
//                                      files, with one palette for all graphs
//   qorgfx info FILE                   what a file holds
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/palette.h"
#include "runtime/command_line.h"
#include "tools/gfx/fpg_writer.h"
#include "tools/gfx/graph_list.h"
#include "tools/gfx/image.h"
#include "tools/gfx/palette_builder.h"

using namespace qorgfx;

namespace {

const char* const USAGE =
    "usage: qorgfx convert IN OUT [--code N]\n"
    "       qorgfx fpg OUT.fpg [--palette FILE] [--list FILE]... [CODE=FILE[@X,Y]...]...\n"
    "       qorgfx info FILE\n";

// Prints "qorgfx: WHERE: WHY" on stderr and returns 1, so each command can hand its result
// straight back as the exit status.
int fail(const std::string& where, const std::string& why) {
    std::fprintf(stderr, "qorgfx: %s: %s\n", where.c_str(), why.c_str());
    return 1;
}

int usage() { return qor::usage_error(USAGE); }

// Splits only at the last '/': "gfx/ship.png" gives "ship.png", and a path without a slash comes
// back whole.
std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "gfx/ship.png" gives "gfx", and a path without a slash gives an empty string; cmd_fpg passes
// this to parse_graph_list as the list file's folder.
std::string dir_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// On any failure the partly written file is removed, so a failed run does not leave a truncated
// output behind.
bool write_whole(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, so the handle is always closed, and a failed close
    // counts as a failure because buffered data may only reach the disk there.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

// Takes exactly two names, IN then OUT, with --code allowed anywhere among them; without --code
// the code stays 0 when it is passed to read_image.
int cmd_convert(const std::vector<std::string>& args) {
    std::vector<std::string> names;
    long code = 0;
    for (size_t i = 0; i < args.size(); i++) {
        if (args[i] == "--code") {
            if (i + 1 >= args.size()) return usage();
            char* end = nullptr;
            code = std::strtol(args[++i].c_str(), &end, 10);
            // The end check rejects trailing text: "12x" stops at 'x'. An empty argument parses as
            // 0 and fails the range test.
            if (*end || code < 1 || code > 999) return fail(args[i], "a graph code runs from 1 to 999");
        } else {
            names.push_back(args[i]);
        }
    }
    if (names.size() != 2) return usage();
    // The output format is chosen from the extension alone, and it is checked before the input is
    // read, so a bad name fails at once.
    const std::string ext = extension_of(names[1]);
    if (ext != "map" && ext != "pcx" && ext != "bmp")
        return fail(names[1], "the output name must end in .map, .pcx or .bmp");
    Image img;
    std::string err;
    if (!read_image(names[0], int32_t(code), img, err)) return fail(names[0], err);
    // Dropped control points only bring a note; the conversion still goes ahead. One point prints
    // "1 control point is not kept".
    if (!img.points.empty())
        std::fprintf(stderr, "qorgfx: note: %s: %zu control point%s not kept\n", names[0].c_str(),
                     img.points.size(), img.points.size() == 1 ? " is" : "s are");
    if (!write_image(names[1], img, err)) return fail(names[1], err);
    return 0;
}

// The first argument is the output, and options and CODE=FILE arguments may then come in any
// order. Specs are added in the order given, and a repeated --palette keeps the last file.
int cmd_fpg(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    const std::string out = args[0];
    std::vector<GraphSpec> specs;
    std::string palette_file, err;
    for (size_t i = 1; i < args.size(); i++) {
        if (args[i] == "--palette" || args[i] == "--list") {
            if (i + 1 >= args.size()) return usage();
            const std::string& file = args[++i];
            // i has already moved to the file, so args[i - 1] is the option that named it.
            if (args[i - 1] == "--palette") {
                palette_file = file;
                continue;
            }
            std::vector<uint8_t> text;
            if (!read_file(file, text)) return fail(file, "cannot read the file");
            if (!parse_graph_list(std::string(text.begin(), text.end()), file, dir_name(file), specs, err))
                return fail("list", err);
        } else {
            GraphSpec g;
            if (!parse_graph_argument(args[i], g, err)) return fail("argument", err);
            specs.push_back(g);
        }
    }
    // These checks run after all arguments are parsed, so a faulty argument is reported before a
    // missing graph or a wrong output name.
    if (specs.empty()) return fail(out, "no graphs given");
    if (extension_of(out) != "fpg") return fail(out, "the output name must end in .fpg");

    std::vector<FpgGraph> graphs;
    for (const GraphSpec& s : specs) {
        FpgGraph g{s.code, base_name(s.file), Image{}};
        if (!read_picture(s.file, 0, g.image, err)) return fail(s.file, err);
        // Points from the list or argument replace the picture's own points, but only when the
        // spec gave some.
        if (s.has_points) g.image.points = s.points;
        graphs.push_back(std::move(g));
    }
    std::array<uint8_t, 768> palette, forced;
    if (!palette_file.empty() && !read_palette(palette_file, forced, err)) return fail(palette_file, err);
    // These pointers point into graphs, so graphs must not grow from here on. outcome.moved holds
    // indexes into graphs.
    std::vector<Image*> images;
    for (FpgGraph& g : graphs) images.push_back(&g.image);
    PaletteOutcome outcome;
    // forced is passed only when --palette named a file; otherwise a null pointer is passed.
    if (!settle_palette(images, palette_file.empty() ? nullptr : &forced, palette, outcome, err))
        return fail(out, err);
    if (outcome.made)
        std::fprintf(stderr, "qorgfx: note: one palette of %d colours made for all the graphs\n", outcome.colours);
    for (size_t i : outcome.moved)
        std::fprintf(stderr, "qorgfx: note: graph %d (%s): colours matched to the FPG palette\n", graphs[i].code,
                     graphs[i].name.c_str());
    std::vector<uint8_t> bytes;
    // The whole FPG is built in memory first, and only then written in one go by write_whole.
    if (!build_fpg(palette, graphs, bytes, err)) return fail(out, err);
    if (!write_whole(out, bytes)) return fail(out, "cannot write the file");
    return 0;
}

// For a 320x200 graph with one point at (10,20) and lead "pcx ", this prints "pcx 320 x 200, 1
// control point (10,20)".
void print_graph(const char* lead, const Image& img) {
    std::printf("%s%d x %d, %zu control point%s", lead, img.width, img.height, img.points.size(),
                img.points.size() == 1 ? "" : "s");
    for (const Point& p : img.points) std::printf(" (%u,%u)", p.x, p.y);
    if (!img.description.empty()) std::printf(", \"%s\"", img.description.c_str());
    std::printf("\n");
}

// The kind comes from the file's bytes, not its name. A palette prints only "palette", other
// single pictures are read with code 0, and for an FPG each listed code is read in turn. Any read
// failure stops with status 1 after the lines already printed.
int cmd_info(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    const std::string& file = args[0];
    std::vector<uint8_t> data;
    if (!read_file(file, data)) return fail(file, "cannot read the file");
    std::string err;
    Kind k = kind_of(data);
    if (k == Kind::pal) {
        std::printf("palette\n");
        return 0;
    }
    if (k != Kind::fpg) {
        Image img;
        if (!read_image(file, 0, img, err)) return fail(file, err);
        std::string lead = std::string(kind_name(k)) + " ";
        print_graph(lead.c_str(), img);
        return 0;
    }
    std::vector<int32_t> codes;
    if (!fpg_codes(file, codes, err)) return fail(file, err);
    std::printf("fpg, %zu graph%s\n", codes.size(), codes.size() == 1 ? "" : "s");
    for (int32_t code : codes) {
        Image img;
        if (!read_image(file, code, img, err)) return fail(file, err);
        std::string lead = "  " + std::to_string(code) + ": ";
        print_graph(lead.c_str(), img);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // standard_options may handle the run by itself, and then its status is returned before the
    // subcommand is looked at.
    if (int status; qor::standard_options(argc, argv, "qorgfx", USAGE, status)) return status;
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (cmd == "convert") return cmd_convert(args);
    if (cmd == "fpg") return cmd_fpg(args);
    if (cmd == "info") return cmd_info(args);
    return usage();
}
