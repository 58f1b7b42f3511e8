/*
 * Holds the sound, channel and song tables; clear_sound_tables empties every sound and song slot,
 * leaving channel records untouched.
 */
#include "sound/sound_tables.h"

#include "sound/sound.h"

namespace qor {

SoundSlot sonido[SOUND_SLOTS];
ChannelRecord channels[CHANNEL_RECORDS];
SongSlot cancion[SONG_SLOTS];
bool audio_open = false;

void clear_sound_tables() {
    for (SoundSlot& s : sonido) s = SoundSlot{0, nullptr, 0};
    for (SongSlot& s : cancion) s = SongSlot{nullptr, 0, nullptr, nullptr};
}

}  // namespace qor
