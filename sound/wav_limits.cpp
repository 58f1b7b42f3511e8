#include "sound/wav_limits.h"

#include <cstring>

#include "sound/mixer.h"

namespace qor {

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint32_t FMT_BYTES = 16;
constexpr uint16_t MS_ADPCM = 2;
constexpr uint16_t IMA_ADPCM = 0x11;

bool tag(const uint8_t* chunk, const char* name) { return std::memcmp(chunk, name, 4) == 0; }

// Chunks the loaders pass over on their way to the format chunk.
bool skipped_before_format(const uint8_t* chunk, WavUse use) {
    if (tag(chunk, "fact") || tag(chunk, "LIST")) return true;
    return use == WavUse::sound && (tag(chunk, "bext") || tag(chunk, "JUNK"));
}

}  // namespace

const char* wav_unsafe_reason(const uint8_t* data, size_t size, int64_t max_bytes, WavUse use) {
    // The chunks as the loaders walk them: one after another, no padding.
    // Each one read before the data is allocated at its stated length
    // (up to 4 GB for a few bytes of file); the song reader frees the
    // first chunk twice when it is not the format, and never stops
    // looking for a data chunk that is not there.
    const uint8_t* fmt = nullptr;
    uint64_t data_bytes = 0;
    bool have_data = false;
    for (uint64_t at = 12; !have_data;) {
        if (at + 8 > size) return "the WAV file has no data chunk";
        const uint8_t* chunk = data + at;
        const uint32_t length = le32(chunk + 4);
        const uint64_t room = size - (at + 8);
        if (fmt && tag(chunk, "data")) {
            // A sound's data are read whole; a song's are streamed.
            if (use == WavUse::sound && length > room) return "the WAV data run past the end of the file";
            data_bytes = length < room ? length : room;
            have_data = true;
        } else {
            if (length > room) return "a WAV chunk runs past the end of the file";
            if (!fmt && !skipped_before_format(chunk, use)) {
                if (!tag(chunk, "fmt ")) return "the WAV file does not start with its format";
                // The format record is read whatever the chunk's length says.
                if (length < FMT_BYTES) return "the WAV format chunk is too short";
                fmt = chunk + 8;
            }
        }
        at += 8 + uint64_t(length);
    }

    const uint16_t encoding = le16(fmt);
    const uint16_t channel_count = le16(fmt + 2);
    const uint32_t rate = le32(fmt + 4);
    const uint16_t bits = le16(fmt + 14);
    if (channel_count == 0 || channel_count > MAX_SOUND_CHANNELS) return "the WAV file has no channels or more than 8";
    // SDL's ADPCM decoders divide by the block size and read a block
    // header per channel from every block.
    const uint16_t block_align = le16(fmt + 12);
    if (encoding == MS_ADPCM || encoding == IMA_ADPCM) {
        const uint32_t block_header = encoding == MS_ADPCM ? 7 : 4;
        if (channel_count > 2 || block_align < block_header * channel_count)
            return "the WAV file's ADPCM blocks are too small";
    }
    if (rate < MIN_SOUND_RATE || rate > MAX_SOUND_RATE) return "the WAV file's rate is outside 1000 to 384000 Hz";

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
