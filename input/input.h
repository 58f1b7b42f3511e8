// Keyboard, mouse and joystick: SDL events become the key table, the
// modifier bits, the last key and character of the frame, the mouse
// record and the quit request.
#pragma once

#include <csignal>
#include <cstdint>

namespace qor {

extern uint8_t kbdFLAGS[128];  // 1 while the key with that game code is held
extern int32_t alt_x;          // quit request (window closed, Alt+X); never cleared
extern int32_t _mouse_x, _mouse_y;  // pointer position as readmouse last stored it
extern uint8_t sdl2key[2048];  // SDL key symbol -> game key code (0: none)

void kbdInit();
void kbdReset();
// Drains SDL's event queue into the input state.
void tecla();
void readmouse();
void read_joy();
void check_mouse();
void set_mouse(int32_t x, int32_t y);
// Opens the first joystick and sets `joystick_active`.
void open_joystick();
// ORs the bits an SDL modifier mask stands for into `modifier_keys`.
void checkmod(uint32_t mod);

// Set by SIGINT or SIGTERM; the next frame start turns it into `alt_x`.
extern volatile sig_atomic_t quit_signalled;
// Makes SIGINT and SIGTERM requests to quit (kbdInit does it).
void install_quit_signals();
// Whether the person has asked to quit by now: a request read at a frame
// start, a quit signal, or one waiting in SDL's queue (looked at and left
// there). For the watchdog, while a process runs without yielding.
bool quit_requested_now();

}  // namespace qor
