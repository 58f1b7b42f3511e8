// Scripted input (QORVANE_EVENTS=file): SDL events pushed into SDL's own
// queue at the start of given frames, so they travel through the same
// event pump as a person's input. Frame 1 is the first frame in which
// processes run. Line format:
//   # comment; blank lines are ignored
//   <frame> keydown <key> [mod=<m>[+<m>...]] [char=<unicode>] [scancode=<n>]
//   <frame> keyup <key> [mod=<m>[+<m>...]]
//   <frame> mousemove <x> <y>
//   <frame> mousedown <button>
//   <frame> mouseup <button>
//   <frame> quit
// <key> is an SDLK_ name without the prefix (any case) or a decimal SDLK_
// value; <m> a KMOD_ name without the prefix.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// Reads and checks the whole file. On a bad line returns false with a
// message naming the line.
bool load_scripted_events(const char* path, std::string& error);
bool load_scripted_events_text(const std::string& text, const char* name, std::string& error);

// Pushes the events of every frame up to `frame` not delivered yet.
void deliver_scripted_events(int64_t frame);
// Pushes the events of the next frame not delivered yet; for loops that
// wait inside a frame (a hot key's release) so scripted input goes on.
void deliver_next_scripted_frame();
// True when a script is running and every event of it has been delivered:
// a key it holds down will never be released.
bool scripted_events_exhausted();

}  // namespace qor
