// Compressed files come from the user's disk: any bytes after the mark
// must give either exactly the length the header promises or a refusal,
// never a read or write outside the buffers, nor an allocation the header
// alone asks for. Whatever packs must unpack to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/packed_formats.h"

namespace {

uint32_t stored_length(const uint8_t* data) {
    uint32_t n = 0;
    for (int i = 0; i < 4; i++) n |= uint32_t(data[qor::MARK_BYTES + i]) << (8 * i);
    return n;
}

// Inputs that do not begin with the mark mostly test nothing: half of the
// runs put it in front.
void check_unpack(const uint8_t* data, size_t size) {
    qor::Buffer out;
    qor::Packing p = qor::unpack_bytes(data, size, out);
    if (p == qor::Packing::untouched) {
        if (qor::starts_with_mark(data, size, qor::COMPRESSED_MARK)) std::abort();
        return;
    }
    if (p == qor::Packing::replaced) {
        if (size < qor::COMPRESSED_HEADER_BYTES || out.size() != stored_length(data)) std::abort();
        volatile uint8_t sink = 0;
        for (size_t i = 0; i < out.size(); i++) sink = sink ^ out.data()[i];  // every byte is ours
    }
}

void check_round_trip(const uint8_t* data, size_t size) {
    qor::Buffer packed;
    if (qor::pack_bytes(data, size, packed) != qor::Packing::replaced) return;
    uint8_t* file = static_cast<uint8_t*>(std::malloc(qor::COMPRESSED_HEADER_BYTES + packed.size()));
    qor::compressed_header(uint32_t(size), file);
    std::memcpy(file + qor::COMPRESSED_HEADER_BYTES, packed.data(), packed.size());
    qor::Buffer back;
    if (qor::unpack_bytes(file, qor::COMPRESSED_HEADER_BYTES + packed.size(), back) != qor::Packing::replaced ||
        back.size() != size || std::memcmp(back.data(), data, size) != 0)
        std::abort();
    std::free(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check_unpack(data, size);
    if (size > 0 && (data[0] & 1)) {
        uint8_t* marked = static_cast<uint8_t*>(std::malloc(qor::MARK_BYTES + size - 1));
        std::memcpy(marked, qor::COMPRESSED_MARK, qor::MARK_BYTES);
        std::memcpy(marked + qor::MARK_BYTES, data + 1, size - 1);
        check_unpack(marked, qor::MARK_BYTES + size - 1);
        std::free(marked);
    }
    check_round_trip(data, size);
    return 0;
}
