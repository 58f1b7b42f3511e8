// The message block: parsing rules, the cipher, and finding the block in
// a runtime that carries a bundled game.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/keystream.h"
#include "runtime/messages.h"
#include "runtime/program_header.h"

using namespace qor;

namespace {

// texts holds one pointer per message number; the tests below use indexes 0 to 255.
struct Parsed {
    std::vector<char> buf;
    const char* texts[MESSAGE_COUNT];
};

void parse(Parsed& p, const std::string& text) {
    p.buf.assign(text.begin(), text.end());
    p.buf.reserve(p.buf.size() + 1);
    parse_message_block(p.buf, p.texts);
}

TEST(MessageBlock, NumbersAndTextsFollowTheRules) {
    Parsed p;
    parse(p, "# a comment \"not a text\"\r\n100 \"First\" \"Second\"\r\n300 \"Zero\"\r\n7\"a\\nb\\#c\\\\d\\\"e\"");
    EXPECT_STREQ(p.texts[100], "First");
    EXPECT_STREQ(p.texts[101], "Second");
    EXPECT_STREQ(p.texts[0], "Zero") << "a number above 255 becomes 0";
    EXPECT_STREQ(p.texts[7], "a\r\nb\rc\\d\"e");
    EXPECT_EQ(p.texts[102], nullptr);
}

TEST(MessageBlock, ACarriageReturnEndsATextAndTheBlockEndEndsTheLast) {
    Parsed p;
    // After the carriage return, everything up to the next number is skipped. The final text runs
    // to the end of the block without a closing quote.
    parse(p, "5 \"cut here\rnot part 9 \"unterminated");
    EXPECT_STREQ(p.texts[5], "cut here");
    EXPECT_STREQ(p.texts[9], "unterminated");
}

TEST(MessageBlock, ATextAfterMessage255IsDropped) {
    Parsed p;
    // A second text would be number 256; it is dropped instead of landing on 0.
    parse(p, "255 \"last\" \"beyond\"");
    EXPECT_STREQ(p.texts[255], "last");
    for (int i = 0; i < 255; i++) EXPECT_EQ(p.texts[i], nullptr) << i;
}

TEST(MessageBlock, EncipheredBlockParsesLikeThePlainOne) {
    // The enciphered block begins with a fixed three-byte tag. Its last four bytes are left out
    // before parsing.
    std::vector<uint8_t> block = make_message_block("100 \"Hidden\"", true);
    ASSERT_EQ(std::string(block.begin(), block.begin() + 3), "Zk!");
    EXPECT_EQ(std::string(block.begin() + 4, block.end() - 4).find("Hidden"), std::string::npos);
    Parsed p;
    p.buf.assign(block.begin(), block.end() - 4);
    p.buf.reserve(p.buf.size() + 1);
    parse_message_block(p.buf, p.texts);
    EXPECT_STREQ(p.texts[100], "Hidden");
}

// For a given key, coder is its own inverse: a second pass with "key" restores the data, while
// "kez" gives a different result.
TEST(Keystream, CoderTwiceRestoresAndKeysMatter) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7);
    std::vector<uint8_t> a = data, b = data;
    coder(a.data(), int32_t(a.size()), "key");
    coder(b.data(), int32_t(b.size()), "kez");
    EXPECT_NE(a, data);
    EXPECT_NE(a, b);
    coder(a.data(), int32_t(a.size()), "key");
    EXPECT_EQ(a, data);
}

// s[127] is checked after every one of the 100000 steps.
TEST(Keystream, PositionRegisterStaysBelow127) {
    Keystream k;
    k.init(12345, "\x7F\x7F\x7F");
    for (int i = 0; i < 100000; i++) {
        k.next();
        ASSERT_LT(k.s[127], 127);
    }
}

// The block is found before a bundled program, not at the file's end.
TEST(MessageBlock, FoundInARuntimeThatCarriesAGame) {
    // The file holds executable bytes, the message block, 700 game bytes, 300 data bytes, and then
    // a trailer recording those two sizes. The block therefore ends exactly 1000 bytes before the
    // trailer. A missing file leaves message 140 null.
    std::string path = testing::TempDir() + "runtime_with_game";
    std::vector<uint8_t> file(1000, 0x90);  // stands for the executable
    std::vector<uint8_t> block = make_message_block("140 \"Too long\"", true);
    file.insert(file.end(), block.begin(), block.end());
    std::vector<uint8_t> game(700, 0x55), data(300, 0x66);
    file.insert(file.end(), game.begin(), game.end());
    file.insert(file.end(), data.begin(), data.end());
    append_trailer(file, Trailer{700, 300});
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    inicializa_textos(path.c_str());
    EXPECT_STREQ(message_text(140), "Too long");
    inicializa_textos("/nonexistent/runtime");
    EXPECT_EQ(message_text(140), nullptr);
}

}  // namespace
