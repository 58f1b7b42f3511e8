// The packfile: one file holding a game's resources, each compressed with
// zlib, recognised by the identity of the program it belongs to. Shared by
// the runtime and the qorpack tool. All numbers are little-endian:
//
//   offset  bytes       field
//   0       8           signature "dat" 1A 0D 0A 00, then one byte never examined
//   8       3 x 4       identities of up to three programs it serves
//   20      4           count of directory entries (above 0)
//   24      count x 28  directory: name[16] (upper case, zero-terminated; a
//                       first byte 0 marks a deleted entry), data offset from
//                       the start of the file, packed length, unpacked length
//   ...                 entry data: one zlib stream each
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

constexpr size_t PACK_HEADER_BYTES = 24;
constexpr size_t PACK_ENTRY_BYTES = 28;
constexpr size_t PACK_NAME_BYTES = 16;
constexpr size_t PACK_SIGNATURE_CHECKED = 7;
extern const uint8_t PACK_SIGNATURE[8];

// No zlib stream inflates to more than about 1032 times its own length,
// so a directory entry claiming more than this is damaged.
constexpr uint64_t ZLIB_MAX_RATIO = 1032;

// The identity of a program: CRC-32 of the little-endian bytes of its
// first nine header words as start-up leaves them (the trace and
// ignore-errors flags of word 0 cleared, the process area of word 8 made
// odd). Applying the same normalisation here makes the value equal
// whether it is taken from a program file or from the running image.
uint32_t program_identity(const int32_t header[9]);

struct PackHeader {
    uint32_t identity[3] = {0, 0, 0};
    int32_t count = 0;
};
// False when the first 24 bytes do not start with the signature.
bool read_pack_header(const uint8_t bytes[PACK_HEADER_BYTES], PackHeader& out);
bool pack_belongs_to(const PackHeader& h, uint32_t identity);
void put_pack_header(std::vector<uint8_t>& out, const PackHeader& h);

struct PackEntry {
    char name[PACK_NAME_BYTES + 1] = {};  // always zero-terminated here
    uint32_t data_offset = 0;
    uint32_t packed_length = 0;
    uint32_t unpacked_length = 0;
};
PackEntry read_pack_entry(const uint8_t* directory, size_t index);
void put_pack_entry(std::vector<uint8_t>& out, const PackEntry& e);

// The entry name a resource name maps to: its last path component (after
// the last slash or backslash) in upper case, "data\Ship.Fpg" -> "SHIP.FPG".
std::string pack_entry_name(const std::string& name);
// Whether an entry name fits the 16-byte field with its terminating zero.
inline bool pack_name_fits(const std::string& entry_name) {
    return !entry_name.empty() && entry_name.size() < PACK_NAME_BYTES;
}

// Index of the first live entry whose name is `entry_name`, or -1.
int32_t find_pack_entry(const uint8_t* directory, int32_t count, const std::string& entry_name);

// Inflates one entry's stored data into `out`, which has room for exactly
// `unpacked_length` bytes. True only when the stream is whole and gives
// exactly that many bytes.
bool unpack_entry(const uint8_t* packed, uint32_t packed_length, uint8_t* out, uint32_t unpacked_length);

}  // namespace qor
