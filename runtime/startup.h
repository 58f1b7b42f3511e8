// Start-up and shut-down: table initialisation, the first two processes,
// the main loop and the closing fade.
#pragma once

#include <cstdint>

namespace qor {

// Record pointers into the global area, fixed at start-up.
extern int32_t* mouse;
extern int32_t* scroll;
extern int32_t* m7;
extern int32_t* joy;
extern int32_t* setup;
extern int32_t* net;
extern int32_t* m8;
extern int32_t* dirinfo;
extern int32_t* fileinfo;
extern int32_t* video_modes;

void inicializacion();
// Runs the game; returns after shut-down.
void interprete();
// The end of every game the person stops: the fade to black, the video
// mode and keyboard given back.
void shut_down();

}  // namespace qor
