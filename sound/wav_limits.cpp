#include "sound/wav_limits.h"

#include <cstring>

#include "sound/mixer.h"

namespace qor {

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr size_t FMT_BYTES = 16;
constexpr uint32_t MIN_WAV_RATE = 1000;

}  // namespace

const char* wav_unsafe_reason(const uint8_t* data, size_t size, int64_t max_bytes) {
    // The chunks as SDL walks them: one after another, no padding.
    const uint8_t* fmt = nullptr;
    uint64_t data_bytes = 0;
    bool have_data = false;
    for (uint64_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = data + at;
        const uint32_t length = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !fmt) {
            // SDL reads the format record out of the chunk whatever the
            // chunk's length says.
            if (length < FMT_BYTES) return "the WAV format chunk is too short";
            fmt = chunk + 8;
            if (at + 8 + FMT_BYTES > size) return "the WAV file ends inside its format chunk";
        } else if (std::memcmp(chunk, "data", 4) == 0 && fmt) {
            const uint64_t available = size - (at + 8);
            data_bytes = length < available ? length : available;
            have_data = true;
            break;
        }
        at += 8 + uint64_t(length);
    }
    if (!fmt || !have_data) return nullptr;  // SDL refuses it by itself

    const uint16_t encoding = le16(fmt);
    const uint16_t channel_count = le16(fmt + 2);
    const uint32_t rate = le32(fmt + 4);
    const uint16_t bits = le16(fmt + 14);
    if (channel_count == 0) return "the WAV file has no channels";
    // Each doubling of a low rate costs SDL one more entry of its fixed
    // list of conversion steps; below about 350 Hz the list overflows.
    if (rate < MIN_WAV_RATE) return "the WAV file's rate is below 1000 Hz";

    // How much the conversion to signed 16-bit stereo at the device rate
    // can multiply the data: the sample size (compressed encodings count
    // as 4 bits), mono to stereo, and the rate, raised by doublings.
    int64_t growth = 1;
    const int sample_bits = (encoding == 1 && bits >= 8) ? bits : 4;
    if (sample_bits < 16) growth *= 16 / sample_bits;
    if (channel_count == 1) growth *= 2;
    for (uint64_t r = rate; r < uint64_t(MIXER_RATE); r *= 2) growth *= 2;
    if (int64_t(data_bytes) > max_bytes / growth) return "the sound is too long";
    return nullptr;
}

}  // namespace qor
