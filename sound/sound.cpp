#include "sound/sound.h"

namespace qor {

// Sound arrives with its own subsystem; until then nothing plays.
void clear_sound_tables() {}
void InitSound() {}
void Init_CD() {}

}  // namespace qor
