#include "sound/sound.h"

namespace qor {

// Sound arrives with its own subsystem; until then nothing plays.
__attribute__((weak)) void clear_sound_tables() {}
__attribute__((weak)) void InitSound() {}
__attribute__((weak)) void Init_CD() {}

}  // namespace qor
