// The compiled program file: kind byte, header words, sizing rules and the
// trailer of a program appended to the runtime. Shared by the loader and
// the tools that write programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

constexpr uint8_t KIND_LARGE_PREFIX = 0x90;  // header at 11984
constexpr uint8_t KIND_PROGRAM = 0x6A;       // header at 602
constexpr uint8_t KIND_NOT_LOADABLE = 0x73;
constexpr long PREFIX_LARGE = 11984;
constexpr long PREFIX_PROGRAM = 602;
constexpr int KIND_BYTE_OFFSET = 2;

// Header offset for a kind byte, or -1 when the kind is not loadable (0x73)
// and -2 when it is unknown.
long header_offset_for_kind(uint8_t kind);

// Words per process record: public + private locals, rounded up to even.
int64_t record_words(int64_t public_count, int64_t private_count);

// Words of the program image for the given header values.
int64_t image_words(int64_t process_area, int64_t iloc_len, int64_t max_processes);

// The 10-byte trailer that ends a runtime carrying an appended program.
struct Trailer {
    uint32_t program_bytes = 0;  // A
    uint32_t data_bytes = 0;     // B
};
constexpr int TRAILER_BYTES = 10;
bool parse_trailer(const uint8_t last10[10], Trailer& out);
void append_trailer(std::vector<uint8_t>& out, const Trailer& t);

// Writes a program file of kind 0x6A: the prefix, header words 0..8 from
// `image`, word 9 = the byte length of words 9.. of `image`, then those
// words compressed with zlib. Returns false if compression fails.
bool build_program_file(const std::vector<int32_t>& image, std::vector<uint8_t>& out);

// Reads a program file of kind 0x6A or 0x90: checks the kind and the
// header, inflates the image and returns words 0..(9 + inflated words - 1),
// word 9 being the first inflated word. On damaged input returns false with
// a description in `error`.
bool parse_program_file(const std::vector<uint8_t>& file, std::vector<int32_t>& image, std::string& error);

inline uint32_t read_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void put_le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace qor
