// The keystream generator that enciphers the message block and the files
// of the encoding built-ins. Applying `coder` twice with the same length
// and key restores the data.
#pragma once

#include <cstdint>

namespace qor {

struct Keystream {
    uint8_t s[128];
    void init(int32_t length, const char* key);  // key may be null
    uint8_t next();                               // one step
};

// XORs `length` bytes of `buffer` with the keystream for (length, key).
void coder(uint8_t* buffer, int32_t length, const char* key);

// Global generator used by the runtime (`init_rnd_coder`, `rndb`).
void init_rnd_coder(int32_t length, const char* key);
uint8_t rndb();

// Key of the message block appended to the runtime.
const char* message_block_key();

}  // namespace qor
