// Writing a whole file so that a failure at any point (full disk, size
// limit, I/O error) leaves its former content in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

enum class WriteOutcome {
    written,
    cannot_create,  // nothing was touched
    failed,         // the write failed; the former content is still there
};

// The new content goes to a temporary file beside the target, reaches the
// disk, and only then takes the target's name. A target that exists but
// is no regular file (a device, a pipe) is written in place: there is no
// content to keep. A link is followed, so the link itself stays.
WriteOutcome write_whole_file(const char* path, const uint8_t* data, size_t size);

// Writes all of it to a descriptor, retrying after short writes and
// interruptions. False on any failure.
bool write_all(int fd, const uint8_t* data, size_t size);

}  // namespace qor
