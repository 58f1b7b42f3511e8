// Path finding.
#pragma once

namespace qor {

void reset_pathfind();

}  // namespace qor
