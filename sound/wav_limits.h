// Checks of a WAV file's header words that SDL's loader takes on trust.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// Why the WAV file in `data` must not be handed to SDL_mixer, or nullptr
// when it may (including files SDL will refuse by itself). A sample whose
// conversion to the device format could grow past `max_bytes` is refused.
const char* wav_unsafe_reason(const uint8_t* data, size_t size, int64_t max_bytes);

}  // namespace qor
