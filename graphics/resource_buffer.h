// Reading a whole resource into one buffer, the way every graph loader
// starts: the packfile first, then the file found by its name forms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

struct ResourceBuffer {
    uint8_t* data;  // malloc'd, owned by the caller; nullptr on failure
    size_t size;    // bytes read
    int64_t length; // the resource's length as found
    int error;      // 0, 100 (no memory), 200 (packfile read failure) or -1 (not found)
    bool packed;    // the packfile answered (found it, or failed reading it)
};

// `extra` bytes of slack are allocated after the data (zeroed).
ResourceBuffer read_whole_resource(const char* name, size_t extra);

}  // namespace qor
