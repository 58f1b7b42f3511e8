// The sound and song built-ins, and the remains of older hardware
// interfaces (mixer volumes, song position) that answer without effect.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/game_text.h"
#include "graphics/resource_buffer.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/progress.h"
#include "runtime/startup.h"
#include "sound/mixer.h"
#include "sound/songs.h"
#include "sound/sound_tables.h"

namespace qor {

namespace {

enum RecordWord : int32_t {
#define QOR_RECORD_WORD(record, field, offset) record##_##field = offset,
    QOR_RECORD_FIELDS(QOR_RECORD_WORD)
#undef QOR_RECORD_WORD
};

constexpr int32_t SOUND_NOT_FOUND = 128;
constexpr int32_t SONG_NOT_FOUND = 167;

// Reads the file a sound or song built-in names. On failure the result is
// set, the error raised (it may end the game) and the buffer is empty.
ResourceBuffer read_sound_file(int32_t not_found_error) {
    game_text_to_slashes(arg(0));
    const std::string name = game_text(arg(0));
    ResourceBuffer rb = read_whole_resource(name.c_str(), 0);
    if (rb.error == -1) {
        result(-1);
        e(not_found_error);
    } else if (rb.error) {
        result(0);
        e(rb.error);
    }
    return rb;
}

int32_t clamp_volume(int32_t v) { return std::clamp(v, 0, 511); }
int32_t raise_freq(int32_t f) { return std::max(f, 8); }

}  // namespace

void bi_load_pcm() {
    const int32_t loop = arg(1);
    ResourceBuffer rb = read_sound_file(SOUND_NOT_FOUND);
    if (!rb.data) return;
    if (int64_t(rb.size) < rb.length) {
        progress("\n\nError: %d %d No se pudo leer el archivo.\n", int(rb.size), int(rb.length));
        progress("failed: err %d\n", 3);
        result(-1);
    } else {
        result(LoadSound(rb.data, rb.size, loop));
    }
    std::free(rb.data);
}

void bi_unload_pcm() { UnloadSound(arg(0)); }

void bi_sound() { result(PlaySound(arg(0), clamp_volume(arg(1)), raise_freq(arg(2)))); }

void bi_stop_sound() {
    StopSound(arg(0));
    result(0);
}

void bi_change_sound() { ChangeSound(arg(0), clamp_volume(arg(1)), raise_freq(arg(2))); }

void bi_change_channel() {}

void bi_is_playing_sound() { result(IsPlayingSound(arg(0))); }

void bi_reset_sound() { result(0); }

void bi_set_volume() {
    for (int w : {setup_master_volume, setup_effects_volume, setup_cd_volume})
        setup[w] = std::clamp(setup[w], 0, 15);
    result(0);
}

void bi_load_song() {
    const int32_t loop = arg(1);
    ResourceBuffer rb = read_sound_file(SONG_NOT_FOUND);
    if (!rb.data) return;
    result(LoadSong(rb.data, rb.size, loop));
    std::free(rb.data);
}

void bi_unload_song() { UnloadSong(arg(0)); }

void bi_song() { PlaySong(arg(0)); }

void bi_stop_song() {
    StopSong();
    result(0);
}

void bi_set_song_pos() {}
void bi_get_song_pos() { result(0); }
void bi_get_song_line() { result(0); }

// The song layer keeps no flag of its own: SDL_mixer knows whether music
// is playing (a song played once reads 0 after its end, as after
// stop_song).
void bi_is_playing_song() { result(Mix_PlayingMusic()); }

}  // namespace qor
