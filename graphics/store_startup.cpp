#include <cstdlib>
#include <cstring>

#include "graphics/graphic_store.h"
#include "runtime/errors.h"

namespace qor {

GraphFile g[MAX_FILES];
int32_t next_map_code = FIRST_MAP_CODE;
int32_t max_grf = FPG_CODES;
uint32_t graph_generation = 0;

namespace {
// Slot 0's table lives for the whole run: the loose maps are entered in
// it whether or not an FPG ever occupies slot 0.
uint8_t** file0_table = nullptr;
}  // namespace

void clear_graphics_tables() {
    std::memset(g, 0, sizeof g);
    if (!file0_table) {
        file0_table = static_cast<uint8_t**>(std::calloc(FILE0_CODES, sizeof(uint8_t*)));
        if (!file0_table) exer(1);
    } else {
        std::memset(file0_table, 0, FILE0_CODES * sizeof(uint8_t*));
    }
    g[0].code_table = file0_table;
    next_map_code = FIRST_MAP_CODE;
}

}  // namespace qor
