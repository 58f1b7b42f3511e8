#include "files/packed_formats.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "runtime/keystream.h"

namespace qor {

namespace {

// Deflate never does better than about 1032 to 1: a header that claims
// more than this from its stream is damaged, and is refused before any
// memory is asked for it.
constexpr uint64_t MAX_INFLATE_RATIO = 1040;

}  // namespace

Buffer::~Buffer() { std::free(data_); }

bool Buffer::allocate(size_t size) {
    std::free(data_);
    data_ = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    size_ = data_ ? size : 0;
    return data_ != nullptr;
}

bool starts_with_mark(const uint8_t* data, size_t size, const uint8_t mark[MARK_BYTES]) {
    return size >= MARK_BYTES && std::memcmp(data, mark, MARK_BYTES) == 0;
}

void scramble(uint8_t* data, size_t size, uint32_t seed_offset, const char* key) {
    init_rnd_coder(int32_t(uint32_t(size) + seed_offset), key);
    for (size_t i = 0; i < size; i++) data[i] ^= rndb();
}

Packing pack_bytes(const uint8_t* in, size_t size, Buffer& out) {
    if (starts_with_mark(in, size, COMPRESSED_MARK)) return Packing::untouched;
    // The header holds the length in 32 bits.
    if (size > UINT32_MAX) return Packing::untouched;
    if (!out.allocate(size + size / 100 + 256)) return Packing::failed;
    uLongf packed = uLongf(out.size());
    if (compress(out.data(), &packed, in, uLong(size)) != Z_OK) return Packing::failed;
    if (int64_t(packed) >= int64_t(size) - int64_t(COMPRESSED_HEADER_BYTES)) return Packing::untouched;
    out.shrink(size_t(packed));
    return Packing::replaced;
}

void compressed_header(uint32_t original_size, uint8_t header[COMPRESSED_HEADER_BYTES]) {
    std::memcpy(header, COMPRESSED_MARK, MARK_BYTES);
    for (int i = 0; i < 4; i++) header[MARK_BYTES + i] = uint8_t(original_size >> (8 * i));
}

Packing unpack_bytes(const uint8_t* in, size_t size, Buffer& out) {
    if (!starts_with_mark(in, size, COMPRESSED_MARK)) return Packing::untouched;
    if (size < COMPRESSED_HEADER_BYTES) return Packing::failed;
    uint32_t length = 0;
    for (int i = 0; i < 4; i++) length |= uint32_t(in[MARK_BYTES + i]) << (8 * i);
    size_t stream = size - COMPRESSED_HEADER_BYTES;
    if (uint64_t(length) > uint64_t(stream) * MAX_INFLATE_RATIO) return Packing::failed;
    if (!out.allocate(length)) return Packing::failed;
    uLongf got = uLongf(length);
    int rc = uncompress(out.data(), &got, in + COMPRESSED_HEADER_BYTES, uLong(stream));
    // Fewer bytes than the header promised would leave part of the new file
    // unwritten: a damaged header, like a broken stream.
    if (rc != Z_OK || got != length) return Packing::failed;
    return Packing::replaced;
}

}  // namespace qor
