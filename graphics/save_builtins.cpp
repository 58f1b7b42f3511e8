// save_map and save_pcx: a graph's pixels, with the current palette, to a
// file the game names.
#include <cstdio>
#include <string>

#include "files/game_text.h"
#include "graphics/graphic_store.h"
#include "files/save_files.h"
#include "library/builtins.h"
#include "runtime/errors.h"

namespace qor {

namespace {

using Writer = int (*)(const uint8_t*, int32_t, int32_t, FILE*);

void save_graph(Writer write) {
    const int32_t file = arg(0), graph = arg(1), name_value = arg(2);
    result(0);
    std::string name = game_text(name_value);
    if (name.size() > 255) name.resize(255);
    uint8_t* r = graph_lookup(file, graph);
    if (!r) return;
    FILE* f = open_save_file(name.c_str());
    if (!f) {
        e(123);
        return;
    }
    int rc = write(graph_pixels(r), graph_width(r), graph_height(r), f);
    // Buffered bytes reach the disk at close: a failure there is a failed write.
    if (std::fclose(f) != 0 && rc == 0) rc = 2;
    switch (rc) {
        case 0:
            result(1);
            return;
        case 1:
            e(100);
            return;
        case 2:
            // A disk that fills up must not look like a saved map.
            e(124);
            return;
        default:
            // A graph larger than the format can describe.
            e(123);
            return;
    }
}

}  // namespace

void bi_save_map() { save_graph(graba_MAP); }
void bi_save_pcx() { save_graph(graba_PCX); }

}  // namespace qor
