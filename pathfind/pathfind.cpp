#include "pathfind/pathfind.h"

namespace qor {

// Path finding arrives with its own subsystem; it keeps no state yet.
void reset_pathfind() {}

}  // namespace qor
