/*
 * Makes a byte keystream from a 128-byte state seeded by a length and an optional key, and XORs
 * data with it. One global generator serves the runtime's random-byte calls.
 */
#include "runtime/keystream.h"

#ifndef QORVANE_MESSAGE_KEY
#define QORVANE_MESSAGE_KEY "Qrvn"
#endif

namespace qor {

void Keystream::init(int32_t length, const char* key) {
    uint32_t v = uint32_t(length);
    // Repeats the length's four bytes, lowest first: for length 0x01020304, s[0]=4, s[1]=3,
    // s[2]=2, s[3]=1, s[4]=4.
    for (int i = 0; i < 128; i++) s[i] = uint8_t(v >> (8 * (i & 3)));
    if (key)
        for (int i = 0; i < 127 && key[i]; i++) s[i] ^= uint8_t(key[i]);
    s[127] %= 128;
    for (int i = 0; i < 2048; i++) next();
}

uint8_t Keystream::next() {
    int a = s[127];
    int j = (a + s[a]) % 128;
    if (j == 127) j = 0;
    s[127] = uint8_t(j);
    uint8_t b = uint8_t(a + s[j] + 1);
    s[j] = b;
    return b;
}

void coder(uint8_t* buffer, int32_t length, const char* key) {
    Keystream k;
    k.init(length, key);
    for (int32_t i = 0; i < length; i++) buffer[i] ^= k.next();
}

namespace {
Keystream global_stream;
}

void init_rnd_coder(int32_t length, const char* key) { global_stream.init(length, key); }
uint8_t rndb() { return global_stream.next(); }

const char* message_block_key() { return QORVANE_MESSAGE_KEY; }

}  // namespace qor
