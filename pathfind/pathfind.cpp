#include "pathfind/pathfind.h"

namespace qor {

// Path finding arrives with its own subsystem; it keeps no state yet.
__attribute__((weak)) void reset_pathfind() {}

}  // namespace qor
