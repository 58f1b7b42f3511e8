/*
 * Encodes and decodes the packfile's header and directory records, derives a program's identity,
 * and inflates entry data. A search reads a header with read_pack_header and keeps it only when
 * pack_belongs_to matches the running program's identity. It then maps a resource name with
 * pack_entry_name, finds the slot with find_pack_entry, decodes it with read_pack_entry and
 * inflates it with unpack_entry. The put_ functions append the same layout to a byte vector.
 */
#include "files/packfile_format.h"

#include <zlib.h>

#include <cctype>
#include <cstring>

#include "runtime/image_layout.h"
#include "runtime/program_header.h"

namespace qor {

const uint8_t PACK_SIGNATURE[8] = {'d', 'a', 't', 0x1A, 0x0D, 0x0A, 0x00, 0x00};

uint32_t program_identity(const int32_t header[9]) {
    uint32_t words[9];
    for (int i = 0; i < 9; i++) words[i] = uint32_t(header[i]);
    words[H_PROGRAM_FLAGS] &= ~(FLAG_TRACE | FLAG_IGNORE_ERRORS);
    // Only even values change: 100 becomes 101 and -4 becomes -3, while 101 and -3 stay as they
    // are.
    if (int32_t(words[H_PROCESS_AREA]) % 2 == 0) words[H_PROCESS_AREA]++;
    uint8_t bytes[36];
    // The bytes are laid out little-endian by shifts, so the identity does not depend on the
    // host's byte order.
    for (int i = 0; i < 9; i++)
        for (int k = 0; k < 4; k++) bytes[4 * i + k] = uint8_t(words[i] >> (8 * k));
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), bytes, sizeof bytes));
}

bool read_pack_header(const uint8_t bytes[PACK_HEADER_BYTES], PackHeader& out) {
    if (std::memcmp(bytes, PACK_SIGNATURE, PACK_SIGNATURE_CHECKED) != 0) return false;
    for (int i = 0; i < 3; i++) out.identity[i] = read_le32(bytes + 8 + 4 * i);
    // The count is taken as stored, zero or negative included; callers must reject those values.
    out.count = int32_t(read_le32(bytes + 20));
    return true;
}

bool pack_belongs_to(const PackHeader& h, uint32_t identity) {
    return h.identity[0] == identity || h.identity[1] == identity || h.identity[2] == identity;
}

void put_pack_header(std::vector<uint8_t>& out, const PackHeader& h) {
    out.insert(out.end(), PACK_SIGNATURE, PACK_SIGNATURE + 8);
    for (uint32_t id : h.identity) put_le32(out, id);
    put_le32(out, uint32_t(h.count));
}

// Nothing checks the bounds here: index must be below the directory's entry count.
PackEntry read_pack_entry(const uint8_t* directory, size_t index) {
    const uint8_t* p = directory + index * PACK_ENTRY_BYTES;
    PackEntry e;
    // The extra byte in PackEntry terminates a name that fills all 16 bytes of the field.
    std::memcpy(e.name, p, PACK_NAME_BYTES);
    e.name[PACK_NAME_BYTES] = '\0';
    e.data_offset = read_le32(p + 16);
    e.packed_length = read_le32(p + 20);
    e.unpacked_length = read_le32(p + 24);
    return e;
}

void put_pack_entry(std::vector<uint8_t>& out, const PackEntry& e) {
    uint8_t name[PACK_NAME_BYTES] = {};
    std::memcpy(name, e.name, strnlen(e.name, PACK_NAME_BYTES));
    out.insert(out.end(), name, name + PACK_NAME_BYTES);
    put_le32(out, e.data_offset);
    put_le32(out, e.packed_length);
    put_le32(out, e.unpacked_length);
}

std::string pack_entry_name(const std::string& name) {
    size_t cut = name.find_last_of("/\\");
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    for (char& c : last) c = char(std::toupper(static_cast<unsigned char>(c)));
    return last;
}

int32_t find_pack_entry(const uint8_t* directory, int32_t count, const std::string& entry_name) {
    // An empty name would match every deleted entry; a long one none.
    if (!pack_name_fits(entry_name)) return -1;
    for (int32_t i = 0; i < count; i++) {
        const uint8_t* p = directory + size_t(i) * PACK_ENTRY_BYTES;
        // Compare the terminating zero too, inside the 16-byte field.
        if (std::memcmp(p, entry_name.c_str(), entry_name.size() + 1) == 0) return i;
    }
    return -1;
}

bool unpack_entry(const uint8_t* packed, uint32_t packed_length, uint8_t* out, uint32_t unpacked_length) {
    uLongf room = unpacked_length;
    // room goes in as the buffer size and comes back as the number of bytes written; a stream
    // longer than the buffer makes uncompress fail.
    if (uncompress(out, &room, packed, packed_length) != Z_OK) return false;
    // A stream shorter than the directory says would leave the tail of
    // the buffer undefined.
    return room == unpacked_length;
}

}  // namespace qor
