// encode, encode_file and decode_file: the keystream XOR on words of the
// image and on whole files.
#include <cstring>
#include <string>

#include "files/file_replace.h"
#include "files/game_text.h"
#include "files/packed_formats.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/keystream.h"
#include "runtime/memory.h"

namespace qor {

namespace {

// Caps the key at 127 bytes, however long the game's text is.
constexpr size_t MAX_KEY = 127;

// The key is used up to its first zero byte or its first 127 bytes.
std::string key_text(int32_t value) {
    std::string key = game_text(value);
    if (key.size() > MAX_KEY) key.resize(MAX_KEY);
    return key;
}

int encode_one(const std::string& path, const char* key) {
    Buffer file;
    if (int err = read_whole_file(path, file)) return err;
    // A file that already carries the mark counts as done, so encoding it twice never scrambles it
    // twice.
    if (starts_with_mark(file.data(), file.size(), ENCODED_MARK)) return 0;
    scramble(file.data(), file.size(), FILE_SEED_OFFSET, key);
    return replace_file(path, "dj!", ENCODED_MARK, MARK_BYTES, file.data(), file.size());
}

int decode_one(const std::string& path, const char* key) {
    Buffer file;
    if (int err = read_whole_file(path, file)) return err;
    if (!starts_with_mark(file.data(), file.size(), ENCODED_MARK)) return 0;
    // Skips the mark. The same keystream and seed offset as encoding undo the XOR, and the file is
    // rewritten without the mark.
    uint8_t* data = file.data() + MARK_BYTES;
    size_t size = file.size() - MARK_BYTES;
    scramble(data, size, FILE_SEED_OFFSET, key);
    return replace_file(path, "dj!", nullptr, 0, data, size);
}

}  // namespace

void bi_encode() {
    int32_t first = arg(0), length = arg(1);
    std::string key = key_text(arg(2));
    // The range is checked in 64 bits, so first plus a huge length cannot wrap into a range that
    // passes.
    if (!data_range_ok(first, int64_t(first) + length)) {
        result(0);
        e(182);
        return;
    }
    result(1);
    // A length below 1 succeeds without touching memory.
    if (length < 1) return;
    // The stream is seeded by the word count: 10 words seed with 10 + ENCODE_SEED_OFFSET. Making
    // the same call again restores the words.
    init_rnd_coder(int32_t(uint32_t(length) + ENCODE_SEED_OFFSET), key.c_str());
    uint8_t* p = memb + int64_t(first) * 4;
    // Each word is four bytes, so 10 words XOR 40 bytes.
    for (int64_t i = 0; i < int64_t(length) * 4; i++) p[i] ^= rndb();
}

void bi_encode_file() {
    std::string key = key_text(arg(1));
    walk_pattern(arg(0), encode_one, key.c_str());
}

void bi_decode_file() {
    std::string key = key_text(arg(1));
    walk_pattern(arg(0), decode_one, key.c_str());
}

}  // namespace qor
