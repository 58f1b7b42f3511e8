// The key chords the presentation step answers: Control+Alt+0 starts and
// Control+Alt+9 stops frame recording, Control+Alt+P takes a snapshot and
// Alt+Enter switches between window and full screen.
#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>

#include "graphics/graphic_store.h"
#include "graphics/palette.h"
#include "input/input.h"
#include "input/scripted_events.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "video/video.h"

namespace qor {

namespace {

constexpr int32_t CTRL_BIT = 4, ALT_BIT = 8;
constexpr int KEY_9 = 10, KEY_0 = 11, KEY_P = 25, KEY_ENTER = 28;

// Recorded frames go to a folder of their own in the working directory,
// so a recording does not bury the game's files.
constexpr const char* RECORDING_DIR = "recordings";

// Polls the keyboard until the key is let go. Scripted input goes on
// meanwhile; a script that has ended can never let the key go, so the
// wait ends with it. A tap's release that waits for the game to see the
// press is applied at once: the chord has been answered.
void wait_release(int code) {
    release_now(code);
    while (kbdFLAGS[code]) {
        if (scripted_events_exhausted()) return;
        deliver_next_scripted_frame();
        tecla();
        if (kbdFLAGS[code]) SDL_Delay(1);
    }
}

void snapshot(const uint8_t* frame) {
    char name[32];
    for (int n = 0;; n++) {
        std::snprintf(name, sizeof name, "SNAP%04d.PCX", n);
        FILE* f = std::fopen(name, "rb");
        if (!f) break;
        std::fclose(f);
    }
    if (!save_pcx_image(name, frame, vga_an, vga_al, paleta))
        std::fprintf(stderr, "qorvane: the snapshot %s could not be written\n", name);
}

void record_frame() {
    int32_t h = ++framecount;
    // About twelve images a second; a game running under 12 frames a
    // second has every frame recorded rather than a division by zero.
    int32_t interval = mem[G_fps] / 12;
    if (interval < 1) interval = 1;
    if (h % interval == 0 && h > 5 && h <= 29999) {
        if (!vga) return;
        mkdir(RECORDING_DIR, 0755);
        char name[64];
        std::snprintf(name, sizeof name, "%s/out%05d.bmp", RECORDING_DIR, h);
        if (SDL_SaveBMP(vga, name) != 0) std::fprintf(stderr, "qorvane: the frame %s could not be written\n", name);
    } else if (h > 30000) {
        alt_x = 1;
    }
}

}  // namespace

void presentation_keys(const uint8_t* frame) {
    if (!mem) return;  // presenting without a program (tools, tests): no keys
    int32_t mods = mem[G_modifier_keys];
    bool ctrl_alt = (mods & CTRL_BIT) && (mods & ALT_BIT);
    if (ctrl_alt) {
        if (kbdFLAGS[KEY_0]) recording = 1;
        if (kbdFLAGS[KEY_9]) recording = 0;
    }
    if (recording == 1) record_frame();
    if (ctrl_alt && kbdFLAGS[KEY_P]) {
        snapshot(frame);
        wait_release(KEY_P);
    }
    if ((mem[G_modifier_keys] & ALT_BIT) && kbdFLAGS[KEY_ENTER]) {
        SDL_ToggleFS(vga);
        wait_release(KEY_ENTER);
    }
}

}  // namespace qor
