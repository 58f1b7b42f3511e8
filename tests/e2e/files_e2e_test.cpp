// The file built-ins through the real runtime: a game saves words, hides
// the file with a key, and a second run brings them back.
#include <gtest/gtest.h>

#include <string>

#include "files/packed_formats.h"
#include "runtime/keystream.h"
#include "tests/e2e/run_util.h"

namespace {

const char* kSaveAndEncode = R"(
init file_unit_size = 4
global data[4] = 0x6C6C6548, 0x6F77206F, 0x21646C72, 0
program main
    PUSH "saves\\game.sav"
    PUSH data
    PUSH 3
    CALLBD save
    PUSH "*.SAV"
    PUSH "key"
    CALLBD encode_file
    PUSH "*.sav"
    CALLBD compress_file      ; far too small to shrink: left alone
    PUSH "saved"
    PUSH 0
    CALLB exit
end
)";

const char* kDecodeAndLoad = R"(
string back[15] = ""
program main
    PUSH "game.sav"
    PUSH "key"
    CALLBD decode_file
    PUSH "game.sav"
    PUSH back
    CALLBD load
    PUSH back
    PUSH 0
    CALLB exit
end
)";

// Two separately assembled programs share one folder: the first run writes and encodes game.sav,
// the second decodes and reads it back, so the runs must happen in this order.
TEST(FilesE2E, SavedWordsSurviveEncodingAndComeBack) {
    std::string dir = e2e::fresh_dir("files_e2e");
    std::string save = e2e::assemble(dir, "save", kSaveAndEncode);
    std::string load = e2e::assemble(dir, "load", kDecodeAndLoad);
    ASSERT_FALSE(save.empty());
    ASSERT_FALSE(load.empty());

    e2e::RunResult r = e2e::run_game(save, {}, {}, dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The backslash in the save name is printed as a slash, and the file lands in the run folder
    // as game.sav, where the upper-case *.SAV pattern still found it, as the mark below shows.
    EXPECT_NE(r.out.find("Looking for save file: saves/game.sav\n"), std::string::npos) << r.out;

    // Mark, then "Hello world!" XOR'ed with the keystream of its length.
    std::string coded = e2e::read_file(dir + "/game.sav");
    // Three words at file_unit_size 4 make 12 bytes, and the 8-byte mark brings that to 20, so
    // compress_file left the file unchanged.
    ASSERT_EQ(coded.size(), 20u);
    EXPECT_EQ(coded.substr(0, 8), std::string(reinterpret_cast<const char*>(qor::ENCODED_MARK), 8));
    std::string plain = coded.substr(8);
    qor::Keystream k;
    // The keystream is seeded with the payload length, 12, plus FILE_SEED_OFFSET, and keyed with
    // the same string the game used.
    k.init(int32_t(12 + qor::FILE_SEED_OFFSET), "key");
    for (char& c : plain) c = char(uint8_t(c) ^ k.next());
    EXPECT_EQ(plain, "Hello world!");

    r = e2e::run_game(load, {}, {}, dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // load fills back and exit prints it last; 13 is the length of that line with its newline.
    EXPECT_EQ(r.out.substr(r.out.size() < 13 ? 0 : r.out.size() - 13), "Hello world!\n") << r.out;
    // decode_file rewrote the file in place and dropped its mark.
    EXPECT_EQ(e2e::read_file(dir + "/game.sav"), "Hello world!");
}

}  // namespace
