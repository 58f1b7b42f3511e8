// compress_file and uncompress_file: zlib packing of whole files.
#include <string>

#include "files/file_replace.h"
#include "files/packed_formats.h"
#include "library/builtins.h"

namespace qor {

namespace {

// Any packing failure is reported to the caller as this error code.
constexpr int ERR_NO_MEMORY = 100;

// A file that packing leaves untouched returns 0 and is not rewritten.
int compress_one(const std::string& path, const char*) {
    Buffer file, packed;
    if (int err = read_whole_file(path, file)) return err;
    switch (pack_bytes(file.data(), file.size(), packed)) {
        case Packing::untouched: return 0;
        case Packing::failed: return ERR_NO_MEMORY;
        case Packing::replaced: break;
    }
    uint8_t header[COMPRESSED_HEADER_BYTES];
    // The header records the original byte count, narrowed to 32 bits.
    compressed_header(uint32_t(file.size()), header);
    return replace_file(path, "ZX!", header, sizeof header, packed.data(), packed.size());
}

int uncompress_one(const std::string& path, const char*) {
    Buffer file, plain;
    if (int err = read_whole_file(path, file)) return err;
    switch (unpack_bytes(file.data(), file.size(), plain)) {
        case Packing::untouched: return 0;
        case Packing::failed: return ERR_NO_MEMORY;
        case Packing::replaced: break;
    }
    // Unpacking writes the plain bytes back with no header.
    return replace_file(path, "ZX!", nullptr, 0, plain.data(), plain.size());
}

}  // namespace

// walk_pattern runs the packer on each file matching the game text at arg 0; the extra argument is
// unused.
void bi_compress_file() { walk_pattern(arg(0), compress_one, nullptr); }

void bi_uncompress_file() { walk_pattern(arg(0), uncompress_one, nullptr); }

}  // namespace qor
