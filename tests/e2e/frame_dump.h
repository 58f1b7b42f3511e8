// The last frame a game shows, read back from its frame dump, and the first
// pixel where two frames differ: what the rendering tests compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Assembles `game` in a fresh folder `name`, runs it (it must end with
// status 0) and returns its last frame, `w` x `h` pixels. A failure is
// reported on the current test and gives a frame of zeros.
std::vector<uint8_t> last_frame_pixels(const std::string& name, const std::string& game, int w, int h);

// "(x, y) is A, expected B" for the first differing pixel, or "".
std::string first_difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int w, int h);

}  // namespace e2e
