// Reading program files: both header offsets, and damaged files that must
// be refused without crashing.
#include <gtest/gtest.h>

#include <zlib.h>

#include "runtime/image_layout.h"
#include "runtime/program_header.h"

namespace qor {
namespace {

// Each word gets a different value: the product is reduced to its low 32 bits by the int32_t
// conversion, so some words are negative. The flags word is then set to a fixed value.
std::vector<int32_t> sample_image() {
    std::vector<int32_t> im(40);
    for (size_t i = 0; i < im.size(); i++) im[i] = int32_t(i * 2654435761u);
    im[H_PROGRAM_FLAGS] = 0x281;
    return im;
}

std::vector<uint8_t> sample_file() {
    std::vector<uint8_t> file;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // on failure the returned file is whatever was built.
    EXPECT_TRUE(build_program_file(sample_image(), file));
    return file;
}

constexpr size_t kStream = PREFIX_PROGRAM + HEADER_WORDS * 4;  // first byte of the zlib stream

// Writes v little-endian, lowest byte first: 5 becomes 05 00 00 00. Bytes at through at+3 must
// already exist.
void set_le32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) f[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// A file whose stream holds `body` and whose length word says `length`.
std::vector<uint8_t> file_with_body(const std::vector<uint8_t>& body, uint32_t length) {
    std::vector<uint8_t> f = sample_file();
    // Keeps the good file's prefix and header words and drops its stream.
    f.resize(kStream);
    set_le32(f, PREFIX_PROGRAM + 4 * H_IMAGE_BYTES, length);
    // compressBound gives the worst-case size; compress then sets n to the real length, and only
    // those n bytes are appended.
    uLongf n = compressBound(body.size());
    std::vector<uint8_t> packed(n);
    EXPECT_EQ(compress(packed.data(), &n, body.data(), body.size()), Z_OK);
    f.insert(f.end(), packed.begin(), packed.begin() + long(n));
    return f;
}

TEST(ProgramFile, ReadsWhatIsWritten) {
    std::vector<int32_t> image;
    std::string error;
    ASSERT_TRUE(parse_program_file(sample_file(), image, error)) << error;
    EXPECT_EQ(image, sample_image());
}

// Kind 0x90 has its header 11984 bytes in; bytes after the stream and a
// length word with room to spare are accepted, as the loader accepts them.
TEST(ProgramFile, LargePrefixTrailingBytesAndSpareRoom) {
    // The large file is PREFIX_LARGE zero bytes with the kind byte set, followed by the small
    // file's header and stream without their own prefix.
    std::vector<uint8_t> small = sample_file();
    std::vector<uint8_t> large(size_t(PREFIX_LARGE), 0);
    large[KIND_BYTE_OFFSET] = KIND_LARGE_PREFIX;
    large.insert(large.end(), small.begin() + PREFIX_PROGRAM, small.end());
    large.insert(large.end(), {1, 2, 3, 4, 5});
    // 4096 is far above the 160 bytes (40 words of 4) the image needs, and must still be accepted.
    set_le32(large, size_t(PREFIX_LARGE) + 4 * H_IMAGE_BYTES, 4096);
    std::vector<int32_t> image;
    std::string error;
    ASSERT_TRUE(parse_program_file(large, image, error)) << error;
    EXPECT_EQ(image, sample_image());
}

struct Damage {
    const char* what;
    std::vector<uint8_t> file;
    const char* message;
};

TEST(ProgramFile, DamagedFilesAreRefused) {
    std::vector<uint8_t> good = sample_file();
    // Each case changes its own copy of the good file, so no damage carries over to the next.
    auto with = [&](auto change) {
        std::vector<uint8_t> f = good;
        change(f);
        return f;
    };
    // The small length word of 100 is below the image's 160 bytes. Bodies of 5 and 0 bytes are not
    // a positive whole number of 4-byte words.
    const Damage cases[] = {
        {"empty", {}, "too short"},
        {"two bytes", {0, 0}, "too short"},
        {"kind 0x73", with([](auto& f) { f[2] = 0x73; }), "not a loadable program"},
        {"unknown kind", with([](auto& f) { f[2] = 0x41; }), "unknown kind byte 0x41"},
        {"cut in the header", with([](auto& f) { f.resize(PREFIX_PROGRAM + 39); }), "ends inside the header"},
        {"not a program", with([](auto& f) { set_le32(f, PREFIX_PROGRAM, 5); }), "header word 0 is 5"},
        {"zero length word", with([](auto& f) { set_le32(f, PREFIX_PROGRAM + 36, 0); }), "out of range"},
        {"length word too small", with([](auto& f) { set_le32(f, PREFIX_PROGRAM + 36, 100); }), "longer than"},
        {"no stream", with([](auto& f) { f.resize(kStream); }), "truncated"},
        {"stream cut short", with([](auto& f) { f.resize(f.size() - 6); }), "truncated"},
        {"not zlib", with([](auto& f) { for (size_t i = kStream; i < f.size(); i++) f[i] = 0x5A; }), "damaged"},
        {"checksum wrong", with([](auto& f) { f.back() ^= 1; }), "damaged"},
        {"partial word", file_with_body({1, 2, 3, 4, 5}, 5), "not whole words"},
        {"empty image", file_with_body({}, 4), "not whole words"},
    };
    for (const Damage& d : cases) {
        // The image starts as {7} so the empty check proves a refusal clears it.
        std::vector<int32_t> image = {7};
        std::string error;
        EXPECT_FALSE(parse_program_file(d.file, image, error)) << d.what;
        EXPECT_NE(error.find(d.message), std::string::npos) << d.what << ": " << error;
        EXPECT_TRUE(image.empty()) << d.what;
    }
}

// Every shorter piece of a good file is refused.
TEST(ProgramFile, EveryTruncationIsRefused) {
    std::vector<uint8_t> good = sample_file();
    // Tries every prefix from 0 bytes up to one byte short of the whole file; each must be
    // refused.
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        std::vector<int32_t> image;
        std::string error;
        EXPECT_FALSE(parse_program_file(cut, image, error)) << "length " << n;
    }
}

// A flipped bit in the stream either is refused or (in the padding bits
// that inflation never reads) changes nothing.
TEST(ProgramFile, FlippedBitsNeverGiveAnotherImage) {
    std::vector<uint8_t> good = sample_file();
    // Only stream bytes are flipped, one bit at a time, 8 variants per byte. A refusal passes;
    // only an accepted file is compared with the original image.
    for (size_t i = kStream; i < good.size(); i++) {
        for (int bit = 0; bit < 8; bit++) {
            std::vector<uint8_t> f = good;
            f[i] ^= uint8_t(1 << bit);
            std::vector<int32_t> image;
            std::string error;
            if (parse_program_file(f, image, error)) {
                EXPECT_EQ(image, sample_image()) << "byte " << i << " bit " << bit;
            }
        }
    }
}

}  // namespace
}  // namespace qor
