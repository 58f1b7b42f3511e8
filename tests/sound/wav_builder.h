// Sound files built in memory for tests: WAV files with every header word
// chosen by the test, so a test can make a header lie.
#pragma once

#include <cstdint>
#include <string>

namespace qortest {

struct WavSpec {
    uint16_t encoding = 1;  // PCM
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint32_t fmt_length = 16;
    std::string samples;           // the data chunk's bytes
    int64_t declared_data = -1;    // the data chunk's length word; -1: the real one
};

inline void put_le(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) s += char(v >> (8 * i));
}

inline std::string wav_file(const WavSpec& w) {
    const uint32_t data_length = w.declared_data < 0 ? uint32_t(w.samples.size()) : uint32_t(w.declared_data);
    std::string s = "RIFF";
    put_le(s, uint32_t(4 + 8 + w.fmt_length + 8 + w.samples.size()), 4);
    s += "WAVEfmt ";
    put_le(s, w.fmt_length, 4);
    std::string fmt;
    put_le(fmt, w.encoding, 2);
    put_le(fmt, w.channels, 2);
    put_le(fmt, w.rate, 4);
    put_le(fmt, w.rate * w.channels * w.bits / 8, 4);
    put_le(fmt, uint32_t(w.channels * w.bits / 8), 2);
    put_le(fmt, w.bits, 2);
    fmt.resize(w.fmt_length, '\0');
    s += fmt + "data";
    put_le(s, data_length, 4);
    return s + w.samples;
}

// Signed 16-bit values as little-endian bytes.
inline std::string s16_bytes(const int16_t* v, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++) put_le(s, uint16_t(v[i]), 2);
    return s;
}

}  // namespace qortest
