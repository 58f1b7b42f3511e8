/*
 * Builds WAV files in memory: a RIFF/WAVE file is copied as it is, and any other data gets a
 * 44-byte header for 8-bit mono 11025 Hz sound in front of its bytes. Each little-endian writer
 * returns the position just past what it wrote, so the header is written as one chain of calls.
 */
#include "sound/pcm_to_wav.h"

#include <cstring>

namespace qor {

namespace {

uint8_t* put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) *p++ = uint8_t(v >> (8 * i));
    return p;
}

uint8_t* put16(uint8_t* p, uint16_t v) {
    *p++ = uint8_t(v);
    *p++ = uint8_t(v >> 8);
    return p;
}

uint8_t* put_tag(uint8_t* p, const char* tag) {
    std::memcpy(p, tag, 4);
    return p + 4;
}

}  // namespace

bool IsWAV(const uint8_t* data, size_t size) {
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
}

void SaveWAV(const uint8_t* data, uint32_t size, uint8_t* out) {
    uint8_t* p = put_tag(out, "RIFF");
    // The RIFF size counts the 36 header bytes after this word plus the data: 1000 bytes of sound
    // give 1036.
    p = put32(p, size + 36);
    p = put_tag(p, "WAVE");
    p = put_tag(p, "fmt ");
    p = put32(p, 16);
    p = put16(p, 1);      // PCM
    p = put16(p, 1);      // mono
    p = put32(p, 11025);  // samples per second
    // With one byte per sample, bytes per second equals the sample rate.
    p = put32(p, 11025);  // bytes per second
    p = put16(p, 1);      // block alignment
    p = put16(p, 8);      // bits per sample
    p = put_tag(p, "data");
    p = put32(p, size);
    std::memcpy(p, data, size);
}

void pcm2wav(const uint8_t* in, uint32_t size, uint8_t* out) {
    // Input shorter than 12 bytes is never taken as WAV, so it is always wrapped.
    if (IsWAV(in, size))
        std::memcpy(out, in, size);
    else
        SaveWAV(in, size, out);
}

}  // namespace qor
