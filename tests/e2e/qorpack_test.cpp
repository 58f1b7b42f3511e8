// qorpack: packfiles built for a program, listed, and used by the runtime.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/program_header.h"
#include "tests/e2e/run_util.h"

namespace {

// Looks for qorpack beside the assembler: a QORASM_BIN of "/b/qorasm" gives "/b/qorpack". With no
// slash, rfind gives npos, npos + 1 wraps to 0, and the result is the bare "qorpack".
std::string qorpack() {
    std::string asm_bin = QORASM_BIN;
    return asm_bin.substr(0, asm_bin.rfind('/') + 1) + "qorpack";
}

// Ends with status = load_pal's result (1 when a palette was loaded).
const char* kPaletteGame = R"(
program main
    PUSH "done"
    PUSH "gfx\\Ok.pal"
    CALLB load_pal
    CALLB exit
end
)";

// Differs from kPaletteGame by an extra global and its code; the packfile test asserts that the
// two identities differ before it relies on this program's packfile being refused.
const char* kOtherGame = R"(
global unused[3]
program main
    PUSH "other"
    PUSH 0
    CALLB exit
end
)";

// Eight header bytes then 768 bytes cycling through 0..63, so 776 bytes in all, which is the
// unpacked size the listing test looks for.
std::string palette_file() {
    std::string p("pal\x1A\x0D\x0A\x00\x00", 8);
    for (int i = 0; i < 768; i++) p.push_back(char(i % 64));
    return p;
}

// Identity of a program file, computed here: CRC-32 of header words 0..8
// with the flags of word 0 cleared and word 8 made odd.
uint32_t identity_of(const std::string& qor_path) {
    std::string bytes = e2e::read_file(qor_path);
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    std::vector<int32_t> image;
    std::string error;
    EXPECT_TRUE(qor::parse_program_file(file, image, error)) << error;
    // The nine words are laid out little-endian, byte 4w + k holding bits 8k..8k+7 of word w, so
    // the CRC does not depend on the host's byte order; a word 8 of 4 becomes 5, while 5 stays 5.
    uint8_t raw[36];
    for (int w = 0; w < 9; w++) {
        uint32_t v = uint32_t(image[size_t(w)]);
        if (w == 0) v &= ~0x280u;
        if (w == 8 && v % 2 == 0) v++;
        for (int k = 0; k < 4; k++) raw[4 * w + k] = uint8_t(v >> (8 * k));
    }
    return uint32_t(crc32(0, raw, sizeof raw));
}

struct Packed {
    std::string dir, game, pak;
};

// Stages two files, one in a subfolder, and packs both for the palette program; the listing shows
// them as OK.PAL and NOTES.TXT, upper-cased with the folder dropped. A failed qorpack is only an
// EXPECT failure, so the caller still gets the paths.
Packed make_packfile(const std::string& name) {
    Packed p;
    p.dir = e2e::fresh_dir(name);
    p.game = e2e::assemble(p.dir, "palette", kPaletteGame);
    e2e::run({"/bin/mkdir", "-p", p.dir + "/stage/sub"});
    e2e::write_file(p.dir + "/stage/Ok.pal", palette_file());
    e2e::write_file(p.dir + "/stage/sub/notes.txt", std::string(3000, 'n'));
    p.pak = p.dir + "/game.pak";
    e2e::RunResult r = e2e::run({qorpack(), p.game, p.pak, p.dir + "/stage/Ok.pal", p.dir + "/stage/sub/notes.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    return p;
}

TEST(Qorpack, TheRuntimeLoadsAResourceFromThePackfile) {
    Packed p = make_packfile("qorpack_use");
    std::string play = p.dir + "/play";
    e2e::run({"/bin/mkdir", "-p", play});
    // With no game.pak in the play directory the load fails: the run ends with status 26 and Error
    // 102 in its output.
    e2e::RunResult missing = e2e::run_game(p.game, {}, {}, play);
    EXPECT_EQ(missing.status, 26);
    EXPECT_NE(missing.out.find("Error 102"), std::string::npos) << missing.out;

    e2e::run({"/bin/cp", p.pak, play + "/game.pak"});
    e2e::RunResult r = e2e::run_game(p.game, {}, {}, play);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 5), "done\n") << r.out;

    // A packfile made for another program is not used.
    std::string other = e2e::assemble(p.dir, "other", kOtherGame);
    ASSERT_NE(identity_of(other), identity_of(p.game));
    // Overwrites play/game.pak with a packfile holding the same palette but made for kOtherGame,
    // so only the identity differs from the working case.
    e2e::RunResult made = e2e::run({qorpack(), other, play + "/game.pak", p.dir + "/stage/Ok.pal"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(e2e::run_game(p.game, {}, {}, play).status, 26);
}

TEST(Qorpack, ListsWhatItPacked) {
    Packed p = make_packfile("qorpack_list");
    e2e::RunResult r = e2e::run({qorpack(), "--list", p.pak});
    ASSERT_EQ(r.status, 0) << r.err;
    char id[64];
    std::snprintf(id, sizeof id, "program identity: %08x\n", identity_of(p.game));
    EXPECT_EQ(r.out.substr(0, std::string(id).size()), id) << r.out;
    // Sizes stand right-aligned in a ten-character column; 776 is the 8 header bytes plus 768.
    EXPECT_NE(r.out.find("       776 "), std::string::npos) << r.out;  // OK.PAL unpacked
    EXPECT_NE(r.out.find("  OK.PAL\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("      3000 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  NOTES.TXT\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 entries\n"), std::string::npos) << r.out;

    // Damaged data are reported, with failure.
    std::string bytes = e2e::read_file(p.pak);
    // Flips twelve bytes near the end of the file; the checks below expect only NOTES.TXT to be
    // reported, so these bytes lie within its packed data.
    for (size_t i = bytes.size() - 20; i < bytes.size() - 8; i++) bytes[i] = char(bytes[i] ^ 0x33);
    e2e::write_file(p.pak, bytes);
    r = e2e::run({qorpack(), "--list", p.pak});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("NOTES.TXT DAMAGED: data do not unpack"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("OK.PAL DAMAGED"), std::string::npos) << r.out;
}

TEST(Qorpack, RefusesNamesThatCannotBeEntries) {
    Packed p = make_packfile("qorpack_refusals");
    std::string s = p.dir + "/stage/";
    e2e::write_file(s + "fifteen_chars.x", "15");
    e2e::write_file(s + "sixteen_chars.xy", "16");
    e2e::write_file(s + "OK.PAL", "again");
    e2e::write_file(s + "empty.dat", "");
    std::string out = p.dir + "/new.pak";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;  // "" = succeeds
    };
    // The expected messages show that entry names are upper-cased with the folder dropped, so
    // Ok.pal with OK.PAL, and sub/notes.txt with sub/../sub/NOTES.txt, each collide on one entry.
    const Case cases[] = {
        {"fifteen characters fit", {p.game, out, s + "fifteen_chars.x"}, ""},
        {"sixteen do not", {p.game, out, s + "sixteen_chars.xy"}, "the entry name SIXTEEN_CHARS.XY is 16 characters"},
        {"two files, one entry", {p.game, out, s + "Ok.pal", s + "OK.PAL"}, "both become the entry OK.PAL"},
        {"same name in two folders", {p.game, out, s + "sub/notes.txt", s + "sub/../sub/NOTES.txt"},
         "both become the entry NOTES.TXT"},
        {"an empty file", {p.game, out, s + "empty.dat"}, "empty.dat is empty"},
        {"a missing file", {p.game, out, s + "nothere.dat"}, "cannot read"},
        {"not a program", {s + "Ok.pal", out, s + "OK.PAL"}, "unknown kind byte"},
        {"no files", {p.game, out}, "usage: qorpack"},
    };
    for (const Case& c : cases) {
        // Removes the output first, so read_file of a file never written gives "" and the refusal
        // cases can check that nothing was written.
        std::remove(out.c_str());
        std::vector<std::string> argv = {qorpack()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        e2e::RunResult r = e2e::run(argv);
        if (c.message[0] == '\0') {
            EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
            EXPECT_NE(e2e::read_file(out), "") << c.what;
        } else {
            // A usage message means exit status 2 and every other refusal 1: "usage: qorpack"
            // starts with "usage:", so rfind from position 0 returns 0.
            EXPECT_EQ(r.status, std::string(c.message).rfind("usage:", 0) == 0 ? 2 : 1) << c.what;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
            EXPECT_EQ(e2e::read_file(out), "") << c.what;  // nothing written
        }
    }
}

}  // namespace
