/*
 * Prepares the machine once the program image is in memory, runs the frame loop, and closes it
 * down. inicializacion points the record pointers at their fixed places in the global area and
 * reads the local template and public word count from the header. It then fills the screen,
 * colour, graphics, text, palette, file, sound and pathfinding tables and creates the first two
 * process records. interprete calls inicializacion, starts the watchdog and calls mainloop until
 * no process is left or a stop condition holds. shut_down then fades the palette and gives back
 * the video mode and keyboard.
 */
#include "runtime/startup.h"

#include <cstring>
#include <ctime>

#include "files/files.h"
#include "files/write_guard.h"
#include "graphics/graphics.h"
#include "input/input.h"
#include "library/maths.h"
#include "library/memory_builtins.h"
#include "pathfind/pathfind.h"
#include "render/render.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"
#include "runtime/test_controls.h"
#include "runtime/watchdog.h"
#include "sound/sound.h"
#include "video/video.h"

namespace qor {

int32_t* mouse = nullptr;
int32_t* scroll = nullptr;
int32_t* m7 = nullptr;
int32_t* joy = nullptr;
int32_t* setup = nullptr;
int32_t* net = nullptr;
int32_t* m8 = nullptr;
int32_t* dirinfo = nullptr;
int32_t* fileinfo = nullptr;
int32_t* video_modes = nullptr;

namespace {

// Both records are copies of the local template. The first sits at the start of the process area.
// The second follows it at id_init + iloc_len, as the first one's child, and resumes at the
// header's start address. id_end and id_max both point at the second record.
void create_first_processes() {
    id_init = mem[H_PROCESS_AREA];
    id_start = id_init + iloc_len;
    // Only the public part of the template is copied, iloc_pub_len words of 4 bytes each.
    std::memcpy(mem + id_init, mem + iloc, size_t(iloc_pub_len) * 4);
    mem[id_init + L_self_id] = mem[id_init + L_search_cursor] = id_init;
    mem[id_init + L_status] = ST_ALIVE;
    mem[id_init + L_child_id] = id_start;
    std::memcpy(mem + id_start, mem + iloc, size_t(iloc_pub_len) * 4);
    mem[id_start + L_self_id] = mem[id_start + L_search_cursor] = id_start;
    mem[id_start + L_status] = ST_ALIVE;
    mem[id_start + L_resume_ip] = mem[H_START_IP];
    mem[id_start + L_parent_id] = id_init;
    id_end = id_start;
    id_max = id_start;
    procesos = 1;
}

// Sets the mouse record and the ten scroll, m7 and m8 records to their starting values. The mouse
// starts at the centre of the screen; for example, vga_an 320 and vga_al 200 give 160, 100.
void record_defaults() {
    mouse[2] = -512;
    mouse[6] = 100;
    mouse[13] = 2;
    mouse[0] = vga_an / 2;
    mouse[1] = vga_al / 2;
    for (int i = 0; i < 10; i++) {
        int32_t* s = scroll + SCROLL_RECORD_WORDS * i;
        s[0] = 512;
        s[2] = 200;
        s[4] = -1;
        s[5] = -1;
        int32_t* m = m7 + M7_RECORD_WORDS * i;
        m[0] = 256;
        m[2] = 32;
        m[3] = 64;
        m[5] = 256;
        m8[M8_RECORD_WORDS * i] = 256;
    }
}

}  // namespace

void inicializacion() {
    mouse = mem + G_mouse;
    scroll = mem + G_scroll;
    m7 = mem + G_m7;
    joy = mem + G_joy;
    setup = mem + G_setup;
    net = mem + G_net;
    m8 = mem + G_m8;
    dirinfo = mem + G_dirinfo;
    fileinfo = mem + G_fileinfo;
    video_modes = mem + G_video_modes;

    iloc = mem[H_LOCAL_TEMPLATE];
    iloc_pub_len = inicio_privadas = mem[H_PUBLIC_COUNT];
    // An even process-area start is moved up one word, so 1000 becomes 1001;
    // create_first_processes reads the value after this step.
    if (mem[H_PROCESS_AREA] % 2 == 0) mem[H_PROCESS_AREA]++;

    if (!alloc_screen_buffers()) exer(1);
    clear_malloc_table();
    if (!alloc_colour_tables()) exer(1);
    // This word is set in the template before the first records are copied from it, so they
    // inherit it when it lies in the public part.
    mem[iloc + L_box_x1] = -1;
    create_first_processes();
    init_regions();
    clear_graphics_tables();
    clear_font_table();
    next_map_code = 1000;
    clear_text_table();
    clear_drawing_table();
    std::memset(video_modes, 0, 96 * sizeof(int32_t));
    system_font();
    // The seed is QORVANE_SEED if given, else the virtual-clock seed, else the calendar time cut
    // to 32 bits.
    init_rnd(start_seed(int32_t(std::time(nullptr))));
    detectar_vesa();
    svmode();

    // The fade starts with current values 64, targets 0 and step 8. shut_down later sets the
    // targets back to 64 and the step to 4.
    dacout_r = dacout_g = dacout_b = 0;
    now_dacout_r = now_dacout_g = now_dacout_b = 64;
    dacout_speed = 8;
    _mouse_x = mouse[0];
    _mouse_y = mouse[1];
    std::memset(paleta, 0, sizeof paleta);
    std::memset(dac, 0, sizeof dac);
    paleta_cargada = 0;
    set_dac();

    std::memset(dirinfo, 0, 1026 * sizeof(int32_t));
    record_defaults();
    check_mouse();
    reset_clock();
    frame_count = 0;
    reset_pacing();
    nomitidos = 0;
    nstring = 0;
    init_sin_cos();
    load_system_palette();
    nueva_paleta();
    adaptar_paleta = 0;
    settle_game_folder();
    busca_packfile();
    init_volcado();
    clear_open_files();
    activar_paleta = 0;
    clear_sound_tables();
    InitSound();
    Init_CD();
    reset_pathfind();
}

// The loop repeats until fade_pending reports no more change, so the fade finishes before rvmode
// restores the video mode.
void shut_down() {
    dacout_r = dacout_g = dacout_b = 64;
    dacout_speed = 4;
    do {
        set_paleta();
        set_dac();
    } while (fade_pending());
    rvmode();
    kbdReset();
}

// Only frames for which frame_ran reports true are counted. With QORVANE_MAX_FRAMES=3, the loop
// stops after the third counted frame; a negative limit means no limit. Every way out of the loop
// passes through shut_down.
void interprete() {
    inicializacion();
    start_watchdog();
    int64_t limit = max_frames();
    int64_t frames = 0;
    while (procesos != 0) {
        if ((kbdFLAGS[29] && kbdFLAGS[1]) || alt_x) break;
        if (limit >= 0 && frames >= limit) break;
        mainloop();
        if (frame_ran()) frames++;
    }
    shut_down();
}

}  // namespace qor
