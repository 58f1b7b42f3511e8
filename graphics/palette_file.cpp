// Palettes read from files: load_pal and force_pal.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/resource.h"
#include "graphics/graphic_formats.h"
#include "graphics/palette.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

namespace qor {

namespace {

constexpr int64_t HEAD_BYTES = 1352;   // enough for every magic-marked palette

bool has_magic(const uint8_t* d, const char* type) {
    return std::memcmp(d, type, 3) == 0 && d[3] == 0x1A && d[4] == 0x0D && d[5] == 0x0A &&
           d[6] == 0x00;
}

// A PCX carries its 8-bit palette in its last 768 bytes. A file too short
// to hold a header and a palette carries none.
bool pcx_length_ok(int64_t length) { return length >= int64_t(PCX_HEADER) + 768; }

void pcx_palette(const uint8_t* last768, uint8_t out[768]) {
    for (int i = 0; i < 768; i++) out[i] = uint8_t(last768[i] >> 2);
}

// The palette of a resource held in memory; false for other files.
bool palette_of_buffer(const uint8_t* d, int64_t length, uint8_t out[768]) {
    if (palette_of_header(d, length, out)) return true;
    if (!is_pcx_signature(d, size_t(length)) || !pcx_length_ok(length)) return false;
    pcx_palette(d + length - 768, out);
    return true;
}

// The palette of an open file; false for other files or a short read.
bool palette_of_stream(FILE* f, uint8_t out[768]) {
    uint8_t head[HEAD_BYTES];
    int64_t got = int64_t(std::fread(head, 1, sizeof head, f));
    if (palette_of_header(head, got, out)) return true;
    if (!is_pcx_signature(head, size_t(got)) || std::fseek(f, 0, SEEK_END) != 0) return false;
    long length = std::ftell(f);
    if (length < 0 || !pcx_length_ok(length) || std::fseek(f, -768, SEEK_END) != 0) return false;
    uint8_t tail[768];
    if (std::fread(tail, 1, sizeof tail, f) != sizeof tail) return false;
    pcx_palette(tail, out);
    return true;
}

// load_pal on a file name; 1, or 0 after an error.
int32_t load_palette_file(char* name) {
    if (adaptar_paleta) {
        e(183);
        return 0;
    }
    uint8_t pal[768];
    bool found = false;
    if (npackfiles > 0) {
        int32_t n = read_packfile(name);
        if (n == -2) {
            e(100);
            return 0;
        }
        if (n != -1 && n <= 0) {
            e(200);
            return 0;
        }
        if (n > 0) {
            found = palette_of_buffer(packptr, n, pal);
            std::free(packptr);
            packptr = nullptr;
            if (!found) {
                e(103);
                return 0;
            }
        }
    }
    if (!found) {
        FILE* f = qor_open_file(name);
        if (!f) {
            e(102);
            return 0;
        }
        found = palette_of_stream(f, pal);
        std::fclose(f);
        if (!found) {
            e(103);
            return 0;
        }
    }
    adopt_file_palette(pal);
    return 1;
}

// The resource lookup writes slashes over the backslashes of a name, and a
// game has always seen that change in its own string; the lookup works on
// a bounded copy, and the change is written back over the original bytes.
int32_t load_palette_named(int32_t value) {
    StringRef s = string_ref(value, ip - 2);
    char name[256];
    size_t n = s.length < sizeof name - 1 ? s.length : sizeof name - 1;
    std::memcpy(name, s.bytes, n);
    name[n] = 0;
    int32_t r = load_palette_file(name);
    if (!is_char_value(value)) std::memcpy(const_cast<uint8_t*>(s.bytes), name, n);
    return r;
}

}  // namespace

bool palette_of_header(const uint8_t* d, int64_t length, uint8_t out[768]) {
    int64_t at = -1;
    if (length >= 7) {
        if (has_magic(d, "pal") || has_magic(d, "fpg") || has_magic(d, "fnt")) at = 8;
        else if (has_magic(d, "map")) at = 48;
    }
    // A marked file cut short before the end of its palette has none.
    if (at < 0 || length < at + 768) return false;
    std::memcpy(out, d + at, 768);
    return true;
}

void bi_load_pal() { result(load_palette_named(arg(0))); }

void bi_force_pal() {
    adaptar_paleta = 0;
    if (arg(0) == 0) {
        result(0);
        return;
    }
    int32_t r = load_palette_named(arg(0));
    if (r != 0) adaptar_paleta = 1;
    result(r);
}

}  // namespace qor
