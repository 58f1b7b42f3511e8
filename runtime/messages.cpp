/*
 * Loads numbered message texts from a block stored near the end of the runtime file and answers
 * lookups by number. inicializa_textos finds the block, skipping an appended program and its
 * trailer, and reads the block's length word. parse_message_block deciphers the block when it
 * starts with the magic, then rewrites each quoted text in place and points a slot at it.
 * make_message_block builds bytes in the layout that inicializa_textos reads back.
 */
#include "runtime/messages.h"

#include <cstdio>
#include <cstring>

#include "runtime/keystream.h"
#include "runtime/program_header.h"

namespace qor {

namespace {
const char* texts[MESSAGE_COUNT];
std::vector<char> block;  // holds the texts for the whole run
}  // namespace

// Gives null for a number out of range or a slot that no text filled.
const char* message_text(int n) {
    if (n < 0 || n >= MESSAGE_COUNT) return nullptr;
    return texts[n];
}

// A digit run sets the number for the next text, and each text takes that number and then raises
// it, so 3 "a" "b" fills slots 3 and 4. A # skips to the next '\r', and any other byte is ignored.
void parse_message_block(std::vector<char>& buf, const char* out[MESSAGE_COUNT]) {
    for (int i = 0; i < MESSAGE_COUNT; i++) out[i] = nullptr;
    size_t len = buf.size();
    size_t pos = 0;
    // Applying coder again with the same length and key restores the enciphered bytes after the
    // magic.
    if (len >= 4 && std::memcmp(buf.data(), CIPHER_MAGIC, 4) == 0) {
        coder(reinterpret_cast<uint8_t*>(buf.data()) + 4, int32_t(len - 4), message_block_key());
        pos = 4;
    }
    // An unclosed text at the very end writes its terminator at index len, which is this added
    // byte. Escapes never produce more bytes than they consume, so every other terminator lands on
    // bytes already read.
    buf.push_back('\0');  // texts written in place always fit before this
    char* b = buf.data();
    int number = 0;
    while (pos < len) {
        char c = b[pos];
        if (c >= '0' && c <= '9') {
            long v = 0;
            while (pos < len && b[pos] >= '0' && b[pos] <= '9') {
                // Accumulation stops once the value passes 255, so long digit runs cannot
                // overflow, and any value above 255 gives number 0. For example, 300 gives 0.
                if (v <= 255) v = v * 10 + (b[pos] - '0');
                pos++;
            }
            number = v > 255 ? 0 : int(v);
        } else if (c == '"') {
            pos++;
            char* dst = b + pos;  // the text is rewritten over its own source
            char* start = dst;
            // A text ends at its closing quote or at '\r', so an unclosed text stops at the end of
            // its line.
            while (pos < len && b[pos] != '"' && b[pos] != '\r') {
                // \n becomes CR LF, \# becomes a lone CR, and any other escaped character is
                // copied as it is, so \" yields a quote.
                if (b[pos] == '\\' && pos + 1 < len) {
                    char esc = b[pos + 1];
                    pos += 2;
                    if (esc == 'n') {
                        *dst++ = '\r';
                        *dst++ = '\n';
                    } else if (esc == '#') {
                        *dst++ = '\r';
                    } else {
                        *dst++ = esc;
                    }
                } else {
                    *dst++ = b[pos++];
                }
            }
            bool closed = pos < len && b[pos] == '"';
            // A texts beyond message 255 has no slot; it is dropped.
            if (number < MESSAGE_COUNT) out[number] = start;
            number++;
            if (closed) pos++;
            *dst = '\0';  // may overwrite the closing quote, never unread text
        } else if (c == '#') {
            while (pos < len && b[pos] != '\r') pos++;
        } else {
            pos++;
        }
    }
}

void inicializa_textos(const char* path) {
    for (auto& t : texts) t = nullptr;
    FILE* f = std::fopen(path, "rb");
    if (!f) return;
    long end = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) end = std::ftell(f);
    uint8_t tail[TRAILER_BYTES];
    Trailer tr;
    if (end >= TRAILER_BYTES && std::fseek(f, end - TRAILER_BYTES, SEEK_SET) == 0 &&
        std::fread(tail, 1, TRAILER_BYTES, f) == TRAILER_BYTES && parse_trailer(tail, tr)) {
        // The message block lies before any appended program, data block and trailer, so the
        // search end moves back past all of them.
        long skip = long(tr.program_bytes) + long(tr.data_bytes) + TRAILER_BYTES;
        end = skip <= end ? end - skip : 0;
    }
    uint8_t lenbuf[4];
    if (end < 4 || std::fseek(f, end - 4, SEEK_SET) != 0 || std::fread(lenbuf, 1, 4, f) != 4) {
        std::fclose(f);
        return;
    }
    uint32_t L = read_le32(lenbuf);
    // L must fit before the length word, so the block occupies the L bytes that end where the
    // length word begins.
    if (L == 0 || L > uint32_t(end - 4) || std::fseek(f, end - 4 - long(L), SEEK_SET) != 0) {
        std::fclose(f);
        return;
    }
    block.assign(L, 0);
    if (std::fread(block.data(), 1, L, f) != L) {
        block.clear();
        std::fclose(f);
        return;
    }
    std::fclose(f);
    // parse_message_block pushes one byte; this capacity means that push does not reallocate, so
    // the text pointers into block stay valid.
    block.reserve(L + 1);  // keep the pointers valid: no reallocation later
    parse_message_block(block, texts);
}

// The block is the optional magic plus the text, enciphered when asked, followed by a length word.
// That length is out.size() taken before the word is written, so it counts only the magic and the
// text, which is what inicializa_textos expects.
std::vector<uint8_t> make_message_block(const std::string& text, bool encipher) {
    size_t body = encipher ? 4 : 0;
    std::vector<uint8_t> out(body + text.size());
    if (encipher) std::memcpy(out.data(), CIPHER_MAGIC, 4);
    if (!text.empty()) std::memcpy(out.data() + body, text.data(), text.size());
    if (encipher) coder(out.data() + body, int32_t(text.size()), message_block_key());
    put_le32(out, uint32_t(out.size()));
    return out;
}

}  // namespace qor
