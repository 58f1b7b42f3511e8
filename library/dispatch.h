// Built-in dispatch: `CALLB` and `CALLBD` hand over here with `ip` at the
// word that holds the built-in number.
#pragma once

namespace qor {

void function();

}  // namespace qor
