// CD audio: no drive is ever present. stop_cd and is_playing_cd answer 0
// among the fixed built-ins; play_cd leaves its argument.
#include "library/builtins.h"
#include "sound/sound.h"

namespace qor {

namespace {
// Drives found; nothing ever looks for one.
int32_t CD_ROM = 0;
}  // namespace

void Init_CD() { CD_ROM = 0; }

void bi_play_cd() {}

}  // namespace qor
