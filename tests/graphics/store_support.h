// Shared set-up of the graphic store tests: a program image, an empty
// store, a scratch working folder, and direct calls of the built-ins.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/graphic_store.h"
#include "graphics/palette.h"
#include "library/builtin_table.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "tests/graphics/graphic_fixtures.h"
#include "tests/runtime/expect_error.h"


namespace storetest {

using namespace qor;
using gfx::Bytes;

// Built-in numbers, for the name in error lines.
constexpr int32_t B_LOAD_FPG = 3, B_UNLOAD_FPG = 20, B_LOAD_MAP = 73, B_UNLOAD_MAP = 75, B_NEW_MAP = 87,
                  B_SAVE_PCX = 140, B_SAVE_MAP = 151, B_LOAD_SCREEN = 164;

constexpr int32_t NAME_WORD = 300000;  // where file names are put in the image

// Empties the store, freeing what earlier tests left in it.
inline void reset_store() {
    for (int n = 0; n < MAX_FILES; n++) {
        std::free(g[n].file_image);
        g[n].file_image = nullptr;
        if (n != 0) {
            std::free(g[n].code_table);
            g[n].code_table = nullptr;
        }
    }
    if (g[0].code_table)
        for (int c = FIRST_MAP_CODE; c < FILE0_CODES; c++) free_map_record(g[0].code_table[c]);
    clear_graphics_tables();
}

// A scratch folder that is the working directory while the test runs.
class StoreTest : public ::testing::Test {
   protected:
    void SetUp() override {
        static bool once = [] { return allocate_memory(524288) && alloc_colour_tables(); }();
        if (!once) std::abort();
        ignore_errors = 0;
        nomitidos = 0;
        v_function = 0;
        adaptar_paleta = 0;
        paleta_cargada = 0;
        reset_store();
        char tmpl[] = "/tmp/qstoreXXXXXX";
        dir_ = mkdtemp(tmpl);
        if (!getcwd(home_, sizeof home_) || chdir(dir_.c_str()) != 0) std::abort();
    }
    void TearDown() override {
        reset_store();
        if (chdir(home_) != 0) std::abort();
        remove_tree(dir_);
    }

    static void remove_tree(const std::string& path) {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* en = readdir(d)) {
                std::string n = en->d_name;
                if (n == "." || n == "..") continue;
                std::string p = path + "/" + n;
                if (en->d_type == DT_DIR)
                    remove_tree(p);
                else
                    std::remove(p.c_str());
            }
            closedir(d);
        }
        rmdir(path.c_str());
    }

    std::string dir_;
    char home_[4096];
};

inline void write_file(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline Bytes read_file(const std::string& path) {
    Bytes b;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
        std::fclose(f);
    }
    return b;
}

// A game string holding `text`; each call uses its own words so several
// names can be alive at once.
inline int32_t name(const std::string& text) {
    static int32_t next = NAME_WORD;
    if (next > NAME_WORD + 100000) next = NAME_WORD;
    int32_t w = next;
    next += int32_t(text.size() / 4 + 2);
    std::memcpy(memb + 4 * size_t(w), text.c_str(), text.size() + 1);
    return w;
}

// Calls built-in `number` through its handler with arguments in pila[1..n].
inline int32_t call(int32_t number, void (*handler)(), std::initializer_list<int32_t> args) {
    v_function = number;
    int i = 1;
    for (int32_t a : args) pila[i++] = a;
    sp = 1;
    handler();
    return pila[1];
}

// The same with every run-time error silenced, as a game that ignores them.
inline int32_t call_silenced(int32_t number, void (*handler)(), std::initializer_list<int32_t> args) {
    ignore_errors = 1;
    int32_t r = call(number, handler, args);
    ignore_errors = 0;
    return r;
}

inline int32_t load_fpg(const std::string& file) { return call(B_LOAD_FPG, bi_load_fpg, {name(file)}); }
inline int32_t load_map(const std::string& file) { return call(B_LOAD_MAP, bi_load_map, {name(file)}); }
inline int32_t unload_map(int32_t code) { return call(B_UNLOAD_MAP, bi_unload_map, {code}); }
inline int32_t new_map(int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t colour) {
    return call(B_NEW_MAP, bi_new_map, {w, h, cx, cy, colour});
}

// The pixels of a record as a vector.
inline Bytes pixels_of(const uint8_t* r) {
    const uint8_t* p = graph_pixels(r);
    return Bytes(p, p + size_t(graph_width(r)) * size_t(graph_height(r)));
}

}  // namespace storetest
