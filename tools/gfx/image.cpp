/*
 * Reads pictures into Image values and writes them back out. read_picture loads the whole file,
 * classifies it by its leading bytes with kind_of, and sends it to the matching reader: MAP, FPG
 * and PCX are handled here through the runtime's graphics code, and BMP and PNG by their own
 * readers. read_image also passes true-colour results to settle_palette. FPG reads go through
 * walk_fpg, which builds a table of graphs by code. write_image chooses the output format from the
 * path's extension. Every failure reports its reason in `err`.
 */
#include "tools/gfx/image.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "graphics/graphic_formats.h"
#include "graphics/graphic_store.h"
#include "graphics/palette.h"
#include "tools/gfx/palette_builder.h"

namespace qorgfx {

namespace {

// A match needs the three-letter type followed by the four bytes 1A 0D 0A 00, for example
// 'm','a','p',1A,0D,0A,00 for a MAP.
bool has_magic(const std::vector<uint8_t>& d, const char* type) {
    static const uint8_t tail[4] = {0x1A, 0x0D, 0x0A, 0x00};
    return d.size() >= 7 && std::memcmp(d.data(), type, 3) == 0 && std::memcmp(d.data() + 3, tail, 4) == 0;
}

// Width, height, points and pixels are copied out of the record through the runtime's accessors,
// so the Image holds its own data once the record is gone.
void take_record(const uint8_t* r, Image& out) {
    out.width = qor::graph_width(r);
    out.height = qor::graph_height(r);
    const int32_t n = qor::graph_point_count(r);
    out.points.clear();
    for (int32_t i = 0; i < n; i++) out.points.push_back({qor::graph_point_x(r, i), qor::graph_point_y(r, i)});
    const uint8_t* px = qor::graph_pixels(r);
    out.pixels.assign(px, px + size_t(out.width) * size_t(out.height));
}

bool read_map(std::vector<uint8_t>& data, Image& out, std::string& err) {
    uint8_t* r = qor::map_record_in_place(data.data(), data.size());
    if (!r) {
        err = "damaged MAP: shorter than its sizes say";
        return false;
    }
    take_record(r, out);
    // The MAP palette is read from the fixed offset MAP_PALETTE in the file.
    std::memcpy(out.palette.data(), data.data() + qor::MAP_PALETTE, 768);
    return true;
}

bool read_pcx(const std::vector<uint8_t>& data, Image& out, std::string& err) {
    const int bits = data[3], planes = data[65];
    // Bytes 3 and 65 hold the PCX bits per plane and the plane count. Eight bits in 3 or 4 planes
    // goes to the true-colour reader, and 8 bits in 1 plane goes to the runtime's converter.
    // Anything else is refused by name, for example "a PCX of 4 planes of 1 bit".
    if (bits == 8 && (planes == 3 || planes == 4)) return read_pcx_truecolour(data, out, err);
    if (bits != 8 || planes != 1) {
        err = "a PCX of " + std::to_string(planes) + " plane" + (planes == 1 ? "" : "s") + " of " +
              std::to_string(bits) + " bit" + (bits == 1 ? "" : "s") +
              ": qorgfx reads PCX of 8 bits in one plane (with a palette) or in 3 or 4 planes (true colour)";
        return false;
    }
    uint8_t* r = nullptr;
    // On success the converter returns a newly made record in `r` and fills the palette. The
    // record is freed right after take_record has copied it.
    switch (qor::pcx_to_map(data.data(), data.size(), r, out.palette.data())) {
        case qor::PcxRead::ok: break;
        case qor::PcxRead::no_memory: err = "out of memory"; return false;
        case qor::PcxRead::rejected:
            err = "damaged PCX: its sizes, data or palette do not fit the file";
            return false;
    }
    take_record(r, out);
    qor::free_map_record(r);
    return true;
}

// A PCX header of any depth: the runtime reads only one kind, qorgfx more,
// and the rest are refused by name rather than called unknown.
bool looks_like_pcx(const std::vector<uint8_t>& d) {
    // Checks the usual PCX header ranges: manufacturer byte 0x0A, version up to 5, encoding 0 or
    // 1, 1 to 8 bits and 1 to 4 planes.
    return d.size() >= 128 && d[0] == 0x0A && d[1] <= 5 && d[2] <= 1 && d[3] >= 1 && d[3] <= 8 && d[65] >= 1 &&
           d[65] <= 4;
}

// Picture formats qorgfx does not read, named by their first bytes.
const char* foreign_kind(const std::vector<uint8_t>& d) {
    // Bounds are checked before memcmp, so a file too short for a signature simply does not match
    // it.
    auto starts = [&](const char* m, size_t n, size_t at = 0) {
        return d.size() >= at + n && std::memcmp(d.data() + at, m, n) == 0;
    };
    if (starts("GIF8", 4)) return "a GIF file";
    if (starts("\xFF\xD8\xFF", 3)) return "a JPEG file";
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return "a TIFF file";
    if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return "a WebP file";
    if (starts("8BPS", 4)) return "a Photoshop file";
    if (starts("qoif", 4)) return "a QOI file";
    if (d.size() >= 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '7') return "a PNM (PBM/PGM/PPM) file";
    return nullptr;
}

// The graphs of an FPG by code; the walk stops at the first record that
// is damaged or carries a code outside 1..999, as the runtime's does.
bool walk_fpg(std::vector<uint8_t>& data, std::vector<uint8_t*>& table, std::vector<int32_t>& order,
              std::string& err) {
    if (data.size() < qor::FPG_FIRST_RECORD) {
        err = "damaged FPG: shorter than its header";
        return false;
    }
    // The table holds one slot per possible code, and fpg_walk fills it with pointers to records
    // inside `data`.
    table.assign(qor::FPG_CODES, nullptr);
    qor::FpgWalk w = qor::fpg_walk(data.data(), data.size(), table.data());
    order.clear();
    // Records are stepped through by the length field at offset 4, up to where the walk stopped. A
    // code is listed only when its table slot points at this very record, so a code that appears
    // twice is listed once, at the record the table kept.
    for (size_t p = qor::FPG_FIRST_RECORD; p < w.end;) {
        const uint8_t* r = data.data() + p;
        int32_t code = qor::rec_i32(r, 0);
        if (table[code] == r) order.push_back(code);
        p += size_t(qor::rec_i32(r, 4));
    }
    // A damaged record is only a warning: graphs read before it are still returned.
    if (w.damaged) std::fprintf(stderr, "qorgfx: warning: damaged graph record at byte %zu; later graphs are lost\n", w.end);
    return true;
}

bool read_fpg_graph(std::vector<uint8_t>& data, int32_t code, Image& out, std::string& err) {
    std::vector<uint8_t*> table;
    std::vector<int32_t> order;
    if (!walk_fpg(data, table, order, err)) return false;
    // Code 0 means no code was named, which is accepted only when the FPG holds exactly one graph.
    if (code == 0) {
        if (order.size() != 1) {
            err = "holds " + std::to_string(order.size()) + " graphs: name one with --code";
            return false;
        }
        code = order[0];
    }
    if (code < 1 || code >= qor::FPG_CODES || !table[code]) {
        err = "no graph with code " + std::to_string(code);
        return false;
    }
    const uint8_t* r = table[code];
    take_record(r, out);
    // The description starts at offset 8, after code and length. strnlen stops at 32, so a field
    // with no terminator still ends at the field's edge.
    const char* d = reinterpret_cast<const char*>(r + 8);
    out.description.assign(d, strnlen(d, 32));
    std::memcpy(out.palette.data(), data.data() + qor::FPG_PALETTE, 768);
    return true;
}

}  // namespace

Kind kind_of(const std::vector<uint8_t>& d) {
    if (has_magic(d, "map")) return Kind::map;
    if (has_magic(d, "fpg")) return Kind::fpg;
    if (has_magic(d, "pal") || has_magic(d, "fnt")) return Kind::pal;
    // PCX is tested before BMP and PNG; the runtime's own signature check and the wider header
    // check both count.
    if (qor::is_pcx_signature(d.data(), d.size()) || looks_like_pcx(d)) return Kind::pcx;
    if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M') return Kind::bmp;
    if (d.size() >= 8 && std::memcmp(d.data(), "\x89PNG\r\n\x1A\n", 8) == 0) return Kind::png;
    return Kind::unknown;
}

const char* kind_name(Kind k) {
    switch (k) {
        case Kind::map: return "map";
        case Kind::fpg: return "fpg";
        case Kind::pcx: return "pcx";
        case Kind::bmp: return "bmp";
        case Kind::png: return "png";
        case Kind::pal: return "palette";
        case Kind::unknown: break;
    }
    return "unknown";
}

const char* const READABLE = "qorgfx reads PNG, BMP, PCX, MAP and FPG files";

bool size_ok(int64_t width, int64_t height, std::string& err) {
    // The side checks run before the product, so width × height is only formed from values already
    // within MAX_SIDE.
    if (width >= 1 && height >= 1 && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS)
        return true;
    err = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels: qorgfx takes 1 to " +
          std::to_string(MAX_SIDE) + " pixels each way and at most " + std::to_string(MAX_PIXELS) + " in all";
    return false;
}

// The file is read in 64 KiB chunks until fread returns 0. An empty file gives true with an empty
// `out`, while a read error gives false with whatever was read so far.
bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Only a dot after the last slash counts, and the result is lowercased: "dir.v2/pic" gives "",
// "A.BMP" gives "bmp", and "name." gives "".
std::string extension_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(uint8_t(c)));
    return ext;
}

bool read_image(const std::string& path, int32_t code, Image& out, std::string& err) {
    if (!read_picture(path, code, out, err)) return false;
    // Indexed pictures come back as read. A true-colour one goes to settle_palette alone, and the
    // palette and outcome it fills are local to this call and dropped afterwards.
    if (out.rgba.empty()) return true;
    std::array<uint8_t, 768> palette;
    PaletteOutcome outcome;
    return settle_palette({&out}, nullptr, palette, outcome, err);
}

bool read_picture(const std::string& path, int32_t code, Image& out, std::string& err) {
    std::vector<uint8_t> data;
    if (!read_file(path, data)) {
        err = "cannot read the file";
        return false;
    }
    // Reset so that nothing from a previous picture survives in `out`.
    out = Image{};
    Kind k = kind_of(data);
    if (code != 0 && k != Kind::fpg) {
        err = "a graph code applies to FPG files only";
        return false;
    }
    switch (k) {
        case Kind::map: return read_map(data, out, err);
        case Kind::fpg: return read_fpg_graph(data, code, out, err);
        case Kind::pcx: return read_pcx(data, out, err);
        case Kind::bmp: return read_bmp(data, out, err);
        case Kind::png: return read_png(data, out, err);
        case Kind::pal: err = "holds a palette but no graph"; return false;
        case Kind::unknown: break;
    }
    // Unknown data is named when its signature is recognised; otherwise it gets the general
    // message. Both list what can be read.
    const char* what = foreign_kind(data);
    err = std::string(what ? what : "not a picture qorgfx knows") + ": " + READABLE;
    return false;
}

bool fpg_codes(const std::string& path, std::vector<int32_t>& codes, std::string& err) {
    std::vector<uint8_t> data;
    if (!read_file(path, data)) {
        err = "cannot read the file";
        return false;
    }
    if (kind_of(data) != Kind::fpg) {
        err = "not an FPG file";
        return false;
    }
    std::vector<uint8_t*> table;
    return walk_fpg(data, table, codes, err);
}

bool read_palette(const std::string& path, std::array<uint8_t, 768>& out, std::string& err) {
    std::vector<uint8_t> data;
    if (!read_file(path, data)) {
        err = "cannot read the file";
        return false;
    }
    // Headers the runtime knows are tried first. Otherwise only PCX, BMP and PNG qualify, and for
    // those read_picture reads the file a second time.
    if (qor::palette_of_header(data.data(), int64_t(data.size()), out.data())) return true;
    Kind k = kind_of(data);
    if (k != Kind::pcx && k != Kind::bmp && k != Kind::png) {
        err = "carries no palette";
        return false;
    }
    Image img;
    if (!read_picture(path, 0, img, err)) return false;
    if (!img.rgba.empty()) {
        err = "a true-colour picture carries no palette";
        return false;
    }
    out = img.palette;
    return true;
}

bool write_image(const std::string& path, const Image& img, std::string& err) {
    const std::string ext = extension_of(path);
    // BMP goes to the SDL writer. MAP and PCX go through the runtime's writers, which need an open
    // FILE.
    if (ext == "bmp") return write_bmp(path, img, err);
    if (ext != "map" && ext != "pcx") {
        err = "the output name must end in .map, .pcx or .bmp";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        err = "cannot create the file";
        return false;
    }
    int r;
    if (ext == "map") {
        // The MAP writer takes the game palette; the tool has no game.
        std::memcpy(qor::paleta, img.palette.data(), 768);
        r = qor::graba_MAP(img.pixels.data(), img.width, img.height, f);
    } else {
        r = qor::graba_PCX_pal(img.pixels.data(), img.width, img.height, f, img.palette.data());
    }
    bool closed = std::fclose(f) == 0;
    // A return of 3 is reported as a size refusal. Any failed write or failed close removes the
    // partial file.
    if (r == 3) {
        err = ext == "map" ? "too large for a MAP (at most 65535 x 65535)"
                           : "a PCX holds 1 to 32768 pixels each way";
    } else if (r != 0 || !closed) {
        err = "write failed";
    }
    if (r != 0 || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace qorgfx
