// Sound effects and songs.
#pragma once

namespace qor {

void clear_sound_tables();
void InitSound();
void Init_CD();

}  // namespace qor
