// Message texts of the run-time errors, read from the block appended to
// the runtime's own executable.
//
// File layout: [executable][message block][L: 4 bytes, block length]
// and, when a game is bundled, [game][data][10-byte trailer] after that.
// The block is looked for just before the bundled program (or at the end
// of the file when there is none), so an appended game never hides it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

constexpr int MESSAGE_COUNT = 256;
constexpr char CIPHER_MAGIC[4] = {'Z', 'k', '!', '\0'};

// Text of message n, or nullptr.
const char* message_text(int n);

// Reads the block from the file at `path` (the runtime itself).
void inicializa_textos(const char* path);

// Parses message texts from `buf` (deciphering it first when it starts
// with the cipher magic). The texts are written back into `buf`, which
// must stay alive; `texts` receives pointers into it.
void parse_message_block(std::vector<char>& buf, const char* texts[MESSAGE_COUNT]);

// Builds an enciphered block (magic + enciphered text) followed by its
// 4-byte length, ready to append to an executable.
std::vector<uint8_t> make_message_block(const std::string& text, bool encipher);

}  // namespace qor
