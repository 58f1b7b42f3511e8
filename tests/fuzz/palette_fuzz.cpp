// Palette files are outside input: load_pal and force_pal must take any
// bytes as a palette or a refusal (the error is silenced here), never a
// crash or a read outside the file. Whatever components an adopted
// palette holds (a damaged file may carry values above 63), the colours
// shown stay in 0..63 at every fade offset, and pixels remapped while the
// palette is forced stay inside the remap table.
//
// The input is the palette file itself; its bytes also give the fade
// offsets tried and the pixels remapped.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/palette.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"

namespace {

constexpr int32_t NAME = 5000;  // word index of the file-name string

char scratch[] = "/tmp/palette_fuzz.XXXXXX";
char home[4096];

bool set_up() {
    if (!qor::allocate_memory(65536) || !qor::alloc_colour_tables()) std::abort();
    qor::load_system_palette();
    qor::nueva_paleta();
    if (!mkdtemp(scratch) || !getcwd(home, sizeof home)) std::abort();
    // The lookups report every step on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    qor::ignore_errors = 1;  // refusals return 0 instead of ending the run
    return true;
}

int32_t call_with_name(void (*fn)()) {
    std::memcpy(qor::memb + NAME * 4, "fuzz.pal", 9);
    qor::pila[1] = NAME;
    qor::sp = 1;
    fn();
    return qor::pila[1];
}

// Every colour shown lies in 0..63, whatever the offsets and the palette.
void check_shown_palette(const uint8_t* data, size_t size) {
    for (size_t k = 0; k < 3 && k < size; k++) {
        int32_t offset = int32_t(int8_t(data[k]));  // -128..127, beyond the -64..64 fades use
        qor::now_dacout_r = qor::dacout_r = offset;
        qor::now_dacout_g = qor::dacout_g = -offset;
        qor::now_dacout_b = qor::dacout_b = offset / 2;
        qor::set_paleta();
        for (int i = 0; i < 768; i++)
            if (qor::dac[i] > 63) std::abort();
    }
    qor::now_dacout_r = qor::now_dacout_g = qor::now_dacout_b = 0;
    qor::dacout_r = qor::dacout_g = qor::dacout_b = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = set_up();
    (void)ready;
    // A fresh start for every input: the default palette, nothing adopted
    // or forced, no fade pending.
    std::memcpy(qor::paleta, qor::system_dac, sizeof qor::paleta);
    qor::paleta_cargada = 0;
    qor::adaptar_paleta = 0;
    qor::hacer_fade = 0;
    qor::dacout_speed = 8;

    uint8_t header_palette[768];
    if (qor::palette_of_header(data, int64_t(size), header_palette) && size < 8 + 768) std::abort();

    if (chdir(scratch) != 0) std::abort();
    FILE* f = std::fopen("fuzz.pal", "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    if (call_with_name(qor::bi_load_pal) == 1) check_shown_palette(data, size);

    if (call_with_name(qor::bi_force_pal) == 1) {
        // Pixels of a graph that came with another palette (the input's
        // first 768 bytes, when it has them) or through no palette.
        std::vector<uint8_t> pixels(data, data + (size < 4096 ? size : 4096));
        qor::adaptar(pixels.data(), int64_t(pixels.size()), size >= 768 ? data : nullptr, nullptr);
        uint8_t table[256];
        if (size >= 768) {
            qor::build_remap_table(data, table);
            if (table[0] != 0) std::abort();  // transparent stays transparent
        }
        check_shown_palette(data, size);
        qor::adaptar_paleta = 0;
    }
    std::remove("fuzz.pal");
    if (chdir(home) != 0) std::abort();
    return 0;
}
