// Writing FPG collections: a palette and graphs by code. The runtime only
// reads them; this is the one writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gfx/image.h"

namespace qorgfx {

struct FpgGraph {
    int32_t code;       // 1..999
    std::string name;   // kept in the record's file-name field (12 bytes)
    Image image;        // its description goes to the 32-byte field
};

// The FPG file image: magic, version 0, the palette, 16 colour-range
// records, then one record per graph in the order given. Codes must be
// 1..999 and distinct; sizes must fit the record's fields. On failure
// `err` names the problem and nothing is returned.
bool build_fpg(const std::array<uint8_t, 768>& palette, const std::vector<FpgGraph>& graphs,
               std::vector<uint8_t>& out, std::string& err);

}  // namespace qorgfx
