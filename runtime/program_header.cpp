/*
 * Converts between a program image (header words, then body words) and the compiled program file,
 * and holds the sizing and trailer rules. build_program_file writes a zero-filled prefix carrying
 * the signature and kind byte, then the header words before H_IMAGE_BYTES, then a word giving the
 * body's byte length, then the body compressed with zlib. parse_program_file reverses that path:
 * the kind byte gives the header offset, the flags and length words are checked, and inflate_image
 * expands the body with the length word as its cap.
 */
#include "runtime/program_header.h"

#include <zlib.h>

#include <cstring>

#include "runtime/image_layout.h"

namespace qor {

// -1 and -2 stay distinct so the reader can word a known but unloadable kind differently from an
// unknown one.
long header_offset_for_kind(uint8_t kind) {
    switch (kind) {
        case KIND_LARGE_PREFIX: return PREFIX_LARGE;
        case KIND_PROGRAM: return PREFIX_PROGRAM;
        case KIND_NOT_LOADABLE: return -1;
        default: return -2;
    }
}

// Adds one word when the sum is odd: 3 public and 4 private words give 7, stored as 8.
int64_t record_words(int64_t public_count, int64_t private_count) {
    int64_t n = public_count + private_count;
    return n + (n & 1);
}

// With a process limit the area gets that many records plus one; without one it sizes for 129
// records, clamped to 0x80000..0x200000 words, so area 10000 with 100-word records gives 22902,
// raised to 0x80000.
int64_t image_words(int64_t process_area, int64_t iloc_len, int64_t max_processes) {
    if (max_processes > 0) return process_area + iloc_len * (max_processes + 1) + 2;
    int64_t t = process_area + 129 * iloc_len + 2;
    if (t < 0x80000) return 0x80000;
    if (t > 0x200000) return 0x200000;
    return t;
}

// Bytes 0..3 hold A and bytes 4..7 hold B, little-endian, and the last two bytes must be 'D' 'X';
// out is filled even when A is zero and false is returned.
bool parse_trailer(const uint8_t last10[10], Trailer& out) {
    if (last10[8] != 'D' || last10[9] != 'X') return false;
    out.program_bytes = read_le32(last10);
    out.data_bytes = read_le32(last10 + 4);
    return out.program_bytes != 0;  // A = 0 counts as no trailer
}

void append_trailer(std::vector<uint8_t>& out, const Trailer& t) {
    put_le32(out, t.program_bytes);
    put_le32(out, t.data_bytes);
    out.push_back('D');
    out.push_back('X');
}

bool build_program_file(const std::vector<int32_t>& image, std::vector<uint8_t>& out) {
    if (image.size() < size_t(HEADER_WORDS)) return false;
    out.assign(PREFIX_PROGRAM, 0);
    static const char signature[] = "Qorvane compiled program";
    std::memcpy(out.data() + 4, signature, sizeof signature);
    out[KIND_BYTE_OFFSET] = KIND_PROGRAM;
    // The body starts at word H_IMAGE_BYTES; in the file the length word takes that word's place,
    // and the reader puts the first inflated word back at that index.
    size_t body_words = image.size() - H_IMAGE_BYTES;
    std::vector<uint8_t> body(body_words * 4);
    for (size_t i = 0; i < body_words; i++) {
        uint32_t w = uint32_t(image[H_IMAGE_BYTES + i]);
        for (int k = 0; k < 4; k++) body[4 * i + k] = uint8_t(w >> (8 * k));
    }
    for (int w = 0; w < H_IMAGE_BYTES; w++) put_le32(out, uint32_t(image[w]));
    put_le32(out, uint32_t(body.size()));
    uLongf packed_len = compressBound(body.size());
    std::vector<uint8_t> packed(packed_len);
    if (compress2(packed.data(), &packed_len, body.data(), body.size(), 9) != Z_OK) return false;
    out.insert(out.end(), packed.begin(), packed.begin() + packed_len);
    return true;
}

}  // namespace qor

namespace qor {

namespace {

// Largest inflated image accepted: a damaged length word must not make the
// reader allocate without bound.
constexpr uint32_t MAX_INFLATED_BYTES = 256u << 20;

std::string hex_byte(uint8_t v) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[v >> 4] + digits[v & 15];
}

// Inflates the zlib stream at `in` into `out`, at most `limit` bytes.
// Bytes after the end of the stream are ignored, as the loader does.
bool inflate_image(const uint8_t* in, size_t in_len, uint32_t limit, std::vector<uint8_t>& out,
                   std::string& error) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        error = "zlib initialisation failed";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = uInt(in_len);
    out.clear();
    int rc;
    for (;;) {
        size_t have = out.size();
        bool full = have >= limit;
        // Once the room is full, one more byte of output means the length
        // word was too small.
        uint8_t probe;
        // Output grows by at most 1 MiB per call up to the cap, so a 2.5 MiB limit gives chunks of
        // 1, 1 and 0.5 MiB; past the cap a single probe byte is offered.
        size_t chunk = full ? 1 : (limit - have < (1u << 20) ? limit - have : (1u << 20));
        if (!full) out.resize(have + chunk);
        zs.next_out = full ? &probe : out.data() + have;
        zs.avail_out = uInt(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (full && zs.avail_out == 0) {
            error = "inflated image is longer than the header's length word";
            break;
        }
        if (!full) out.resize(have + chunk - zs.avail_out);
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR means no progress was possible: the input ran out before the end of the
        // stream.
        if (rc == Z_BUF_ERROR) {
            error = "compressed image is truncated";
            break;
        }
        if (rc != Z_OK) {
            error = std::string("compressed image is damaged (") + (zs.msg ? zs.msg : "zlib error") + ")";
            break;
        }
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

}  // namespace

bool parse_program_file(const std::vector<uint8_t>& file, std::vector<int32_t>& image, std::string& error) {
    image.clear();
    if (file.size() <= size_t(KIND_BYTE_OFFSET)) {
        error = "file is too short to be a program";
        return false;
    }
    uint8_t kind = file[KIND_BYTE_OFFSET];
    long h = header_offset_for_kind(kind);
    if (h == -1) {
        error = "kind byte " + hex_byte(kind) + ": not a loadable program";
        return false;
    }
    if (h < 0) {
        error = "unknown kind byte " + hex_byte(kind);
        return false;
    }
    if (file.size() < size_t(h) + HEADER_WORDS * 4) {
        error = "file ends inside the header words";
        return false;
    }
    const uint8_t* header = file.data() + h;
    uint32_t words[HEADER_WORDS];
    for (int w = 0; w < HEADER_WORDS; w++) words[w] = read_le32(header + 4 * w);
    // The trace and ignore-errors flags are masked off; what is left must be 0 or 1.
    uint32_t kind_word = words[H_PROGRAM_FLAGS] & ~(FLAG_TRACE | FLAG_IGNORE_ERRORS);
    if (kind_word > 1) {
        error = "header word 0 is " + std::to_string(words[H_PROGRAM_FLAGS]) + ", not a program";
        return false;
    }
    // The length word only caps the inflated size: a stream that inflates to 4000 bytes under a
    // word of 4096 is accepted as 1000 words.
    uint32_t length = words[H_IMAGE_BYTES];
    if (length == 0 || length > MAX_INFLATED_BYTES) {
        error = "image length word " + std::to_string(length) + " is out of range";
        return false;
    }
    std::vector<uint8_t> body;
    size_t start = size_t(h) + HEADER_WORDS * 4;
    if (!inflate_image(file.data() + start, file.size() - start, length, body, error)) return false;
    if (body.empty() || body.size() % 4 != 0) {
        error = "inflated image is " + std::to_string(body.size()) + " bytes, not whole words";
        return false;
    }
    // The header words before H_IMAGE_BYTES come from the file; the length word is dropped and the
    // inflated words follow it.
    image.resize(H_IMAGE_BYTES + body.size() / 4);
    for (int w = 0; w < H_IMAGE_BYTES; w++) image[size_t(w)] = int32_t(words[w]);
    for (size_t i = 0; i < body.size() / 4; i++) image[H_IMAGE_BYTES + i] = int32_t(read_le32(body.data() + 4 * i));
    return true;
}

}  // namespace qor
