#include "render/depth_order.h"

#include <algorithm>

namespace qor {

// Keys are unique (they hold the record), so any sort gives the one order.
// Keys are gathered in record order, so when the depths do not rise along
// the records (all equal: swarms of bullets) they are already in order and
// one pass replaces the sort.
void sort_keys(std::vector<uint64_t>& keys) {
    if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
}

}  // namespace qor
