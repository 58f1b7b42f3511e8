// Sound effects and songs: what start-up calls.
#pragma once

namespace qor {

// Marks every sound and song slot empty (frees nothing).
void clear_sound_tables();
// Opens the mixer once and prints the decoders it was granted; a machine
// without audio keeps running silently.
void InitSound();
// No CD drive is ever present; the CD built-ins answer accordingly.
void Init_CD();

}  // namespace qor
