// Keyboard, mouse and joystick.
#pragma once

#include <cstdint>

namespace qor {

extern uint8_t kbdFLAGS[128];  // 1 while the key with that code is held
extern int32_t alt_x;          // quit request (window closed, Alt+X)
extern int32_t _mouse_x, _mouse_y;

void kbdInit();
void kbdReset();
// Pumps the pending SDL events.
void tecla();
void readmouse();
void read_joy();
void check_mouse();
// Opens the first joystick and sets `joystick_active`.
void open_joystick();

}  // namespace qor
