#include "render/depth_order.h"

#include <algorithm>

namespace qor {

// Keys are unique (they hold the record), so any sort gives the one order.
void sort_keys(std::vector<uint64_t>& keys) { std::sort(keys.begin(), keys.end()); }

}  // namespace qor
