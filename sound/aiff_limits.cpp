#include "sound/aiff_limits.h"

#include <cstring>

#include "sound/wav_limits.h"

namespace qor {

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

constexpr uint32_t COMM_BYTES = 18;

// The whole part of an 80-bit extended float (sign, 15-bit exponent,
// 64-bit mantissa), saturated to 2^32 - 1; 0 for negative values.
uint32_t extended_to_uint(const uint8_t* p) {
    if (p[0] & 0x80) return 0;
    const int exponent = ((p[0] & 0x7F) << 8 | p[1]) - 16383;
    if (exponent < 0) return 0;
    if (exponent > 31) return 0xFFFFFFFFu;
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; i++) mantissa = mantissa << 8 | p[2 + i];
    return uint32_t(mantissa >> (63 - exponent));
}

}  // namespace

bool is_aiff(const uint8_t* data, size_t size) {
    return size >= 12 && std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, "AIFF", 4) == 0;
}

const char* aiff_unsafe_reason(const uint8_t* data, size_t size) {
    // The chunks as the reader walks them, one after another, until it
    // has seen both the format (COMM) and the sound data (SSND).
    const uint8_t* comm = nullptr;
    bool have_data = false;
    for (uint64_t at = 12; !(comm && have_data);) {
        if (at + 8 > size) return "the AIFF file lacks its format or its data";
        const uint8_t* chunk = data + at;
        const uint32_t length = be32(chunk + 4);
        const uint64_t room = size - (at + 8);
        if (std::memcmp(chunk, "SSND", 4) == 0) {
            if (room < 8) return "the AIFF data chunk is cut short";
            have_data = true;
        } else {
            if (length > room) return "an AIFF chunk runs past the end of the file";
            if (std::memcmp(chunk, "COMM", 4) == 0) {
                if (length < COMM_BYTES) return "the AIFF format chunk is too short";
                comm = chunk + 8;
            }
        }
        if (length == 0) return "an AIFF chunk is empty";
        at += 8 + uint64_t(length);
    }
    const uint16_t channel_count = be16(comm);
    const uint32_t rate = extended_to_uint(comm + 8);
    if (channel_count == 0 || channel_count > MAX_SOUND_CHANNELS) return "the AIFF file has no channels or more than 8";
    if (rate < MIN_SOUND_RATE || rate > MAX_SOUND_RATE) return "the AIFF file's rate is outside 1000 to 384000 Hz";
    return nullptr;
}

}  // namespace qor
