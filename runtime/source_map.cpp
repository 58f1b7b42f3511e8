#include "runtime/source_map.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/loader.h"
#include "runtime/program_header.h"

namespace qor {

namespace {

struct Range {
    int64_t first, end;
    std::string kind, name;
};
struct Line {
    int64_t address;
    long line;
};

struct SourceMap {
    bool tried = false;
    std::string source;
    long long program_bytes = -1;  // the program file it was made for
    unsigned long program_crc = 0;
    std::vector<Range> blocks;
    std::vector<Line> lines;
};

struct ProgramSource {
    std::string path;
    bool bundled = false;
    long start = 0, bytes = 0;
};

ProgramSource program_source;
SourceMap source_map;

// One record a line; false for a damaged or foreign file, whose map is
// then not used at all rather than giving wrong answers.
bool parse_map(const std::string& text, SourceMap& map) {
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string rec = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (first) {
            if (rec != "qorvane-map 1") return false;
            first = false;
            continue;
        }
        if (rec.compare(0, 7, "source ") == 0) {
            map.source = rec.substr(7);
            continue;
        }
        long long a = 0, b = 0;
        int used = 0;
        unsigned long crc = 0;
        if (std::sscanf(rec.c_str(), "program %lld %8lx%n", &a, &crc, &used) == 2 && size_t(used) == rec.size()) {
            map.program_bytes = a;
            map.program_crc = crc;
            continue;
        }
        if (std::sscanf(rec.c_str(), "line %lld %lld%n", &a, &b, &used) == 2 && size_t(used) == rec.size()) {
            if (!map.lines.empty() && a < map.lines.back().address) return false;  // out of order
            map.lines.push_back({a, long(b)});
            continue;
        }
        char kind[16];
        if (std::sscanf(rec.c_str(), "block %lld %lld %15s %n", &a, &b, kind, &used) == 3 && size_t(used) < rec.size())
            map.blocks.push_back({a, b, kind, rec.substr(size_t(used))});
    }
    // Searched by halves: blocks in address order (qorasm writes them so).
    std::stable_sort(map.blocks.begin(), map.blocks.end(),
                     [](const Range& x, const Range& y) { return x.first < y.first; });
    return !first;
}

bool read_range(const std::string& path, long start, long bytes, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = true;
    if (bytes < 0) {
        ok = std::fseek(f, 0, SEEK_END) == 0 && (bytes = std::ftell(f)) >= 0;
        start = 0;
    }
    // A map is small; a huge length is a damaged file.
    if (ok && bytes > (64L << 20)) ok = false;
    if (ok) {
        out.resize(size_t(bytes));
        ok = std::fseek(f, start, SEEK_SET) == 0 && std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

// Whether the program file lying in [start, start + bytes) of `path` is
// the one the map was made for: a map left from another build would name
// wrong lines.
bool map_matches(const SourceMap& map, const std::string& path, long start, long bytes) {
    if (map.program_bytes < 0) return true;  // a map that does not say
    if (map.program_bytes != bytes) return false;
    std::string program;
    if (!read_range(path, start, bytes, program)) return false;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(program.data()), uInt(program.size()));
    return (crc & 0xFFFFFFFFul) == map.program_crc;
}

void load_map() {
    source_map.tried = true;
    const ProgramSource& p = program_source;
    if (p.path.empty()) return;
    std::string text;
    // Where the program file lies, for the map's check.
    std::string program_path = p.path;
    long program_start = p.start, program_bytes = p.bytes;
    if (!p.bundled) {
        // A relative name is relative to where the game started.
        if (program_path[0] != '/' && qorpath[0]) program_path = std::string(qorpath) + "/" + program_path;
        if (!read_range(program_path + ".map", 0, -1, text)) return;
    } else {
        std::string tail;
        if (p.bytes < MAP_TAIL_BYTES || !read_range(p.path, p.start + p.bytes - MAP_TAIL_BYTES, MAP_TAIL_BYTES, tail))
            return;
        if (std::memcmp(tail.data() + 4, MAP_TAG, 4) != 0) return;
        long m = long(read_le32(reinterpret_cast<const uint8_t*>(tail.data())));
        if (m > p.bytes - MAP_TAIL_BYTES) return;
        if (!read_range(p.path, p.start + p.bytes - MAP_TAIL_BYTES - m, m, text)) return;
        program_bytes = p.bytes - MAP_TAIL_BYTES - m;
    }
    SourceMap parsed;
    if (parse_map(text, parsed) && map_matches(parsed, program_path, program_start, program_bytes)) {
        parsed.tried = true;
        source_map = std::move(parsed);
    }
}

}  // namespace

void note_program_source(const char* path, bool bundled, long start, long bytes) {
    program_source = ProgramSource{path ? path : "", bundled, start, bytes};
    source_map = SourceMap{};
}

namespace {

// The block and the line record that cover `address`; either may be null.
void look_up(int64_t address, const Range*& block, const Line*& line) {
    if (!source_map.tried) load_map();
    const SourceMap& m = source_map;
    block = nullptr;
    line = nullptr;
    auto b = std::upper_bound(m.blocks.begin(), m.blocks.end(), address,
                              [](int64_t a, const Range& r) { return a < r.first; });
    if (b != m.blocks.begin() && address < std::prev(b)->end) block = &*std::prev(b);
    // Without blocks (a map of the raw form) any address from the first
    // line on is taken; with them, only addresses inside a block.
    if (block || (m.blocks.empty() && !m.lines.empty())) {
        auto l = std::upper_bound(m.lines.begin(), m.lines.end(), address,
                                  [](int64_t a, const Line& r) { return a < r.address; });
        if (l != m.lines.begin()) line = &*std::prev(l);
    }
}

}  // namespace

bool describe_code_address(int64_t address, char* out, size_t size) {
    if (size > 0) out[0] = '\0';
    const Range* block;
    const Line* line;
    look_up(address, block, line);
    if (!block && !line) return false;
    std::string text = " [";
    if (line) text += source_map.source + ":" + std::to_string(line->line);
    if (block) text += std::string(line ? ", " : "") + block->kind + " " + block->name;
    text += "]";
    std::snprintf(out, size, "%s", text.c_str());
    return true;
}

bool source_map_present() {
    if (!source_map.tried) load_map();
    return !source_map.blocks.empty() || !source_map.lines.empty();
}

CodePlace code_place(int64_t address) {
    const Range* block;
    const Line* line;
    look_up(address, block, line);
    CodePlace p;
    if (line) {
        p.source = source_map.source.c_str();
        p.line = line->line;
    }
    if (block) p.block = block->name.c_str();
    return p;
}

std::vector<CodeBlock> code_blocks() {
    if (!source_map.tried) load_map();
    std::vector<CodeBlock> out;
    for (const Range& r : source_map.blocks) out.push_back({r.first, r.end, r.kind.c_str(), r.name.c_str()});
    return out;
}

}  // namespace qor
