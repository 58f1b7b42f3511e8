// The two marked file formats a game can turn its files into: encoded
// (8-byte mark, then the bytes XOR'ed with the keystream) and compressed
// (8-byte mark, the length as a 32-bit little-endian word, one zlib
// stream). These functions work on memory only; the built-ins do the files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

constexpr size_t MARK_BYTES = 8;
constexpr uint8_t ENCODED_MARK[MARK_BYTES] = {'d', 'j', '!', 0x1A, 0x0D, 0x0A, 0xFF, 0x00};
constexpr uint8_t COMPRESSED_MARK[MARK_BYTES] = {'z', 'x', '!', 0x1A, 0x0D, 0x0A, 0xFF, 0x00};
constexpr size_t COMPRESSED_HEADER_BYTES = MARK_BYTES + 4;

// Added to the data length to seed the keystream. Fixed for good: data
// scrambled with one value only unscramble with the same.
constexpr uint32_t ENCODE_SEED_OFFSET = 0x2B1D;  // encode: length in words
constexpr uint32_t FILE_SEED_OFFSET = 0x51C7;    // files: length in bytes

// A malloc'd byte buffer (allocation failure must be an error number here,
// not an abort).
class Buffer {
   public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer();
    bool allocate(size_t size);  // false when memory runs out
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    void shrink(size_t size) { if (size < size_) size_ = size; }

   private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

bool starts_with_mark(const uint8_t* data, size_t size, const uint8_t mark[MARK_BYTES]);

// XORs the bytes with the keystream for (size, key), through the shared
// generator: applying it twice restores them.
void scramble(uint8_t* data, size_t size, uint32_t seed_offset, const char* key);

enum class Packing {
    replaced,   // `out` holds the new content (without any header)
    untouched,  // the file stays as it is: no error
    failed,     // no memory, a zlib failure or a damaged header (error 100)
};

// compress_file's step: a marked input, or one that would not shrink by
// more than the header, stays untouched. `out` gets the zlib stream; the
// header goes in front of it with compressed_header().
Packing pack_bytes(const uint8_t* in, size_t size, Buffer& out);
void compressed_header(uint32_t original_size, uint8_t header[COMPRESSED_HEADER_BYTES]);

// uncompress_file's step: an unmarked input stays untouched; otherwise the
// stream must inflate to exactly the length the header gives.
Packing unpack_bytes(const uint8_t* in, size_t size, Buffer& out);

}  // namespace qor
