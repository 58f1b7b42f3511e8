// Raw sound files become WAV files: anything that is not a RIFF/WAVE file
// is taken as 8-bit unsigned mono sound at 11025 Hz.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

constexpr size_t WAV_HEADER_BYTES = 44;

// True when the file starts with "RIFF" and has "WAVE" at byte 8. (Named
// without the customary leading underscore: an underscore and a capital
// letter are reserved in C++.)
bool IsWAV(const uint8_t* data, size_t size);

// Writes the 44-byte header of an 8-bit mono 11025 Hz WAV holding `size`
// bytes, then the bytes, to `out` (room for size + 44).
void SaveWAV(const uint8_t* data, uint32_t size, uint8_t* out);

// A WAV file is copied unchanged, anything else wrapped by SaveWAV. `out`
// has room for size + 44 bytes.
void pcm2wav(const uint8_t* in, uint32_t size, uint8_t* out);

}  // namespace qor
