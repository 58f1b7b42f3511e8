// The packfile: which file start-up takes, reading entries by any form of
// their name, damaged packfiles, and deleted entries.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files/packfile_format.h"
#include "files/resource.h"
#include "runtime/image_layout.h"
#include "tests/files/resource_fixture.h"

namespace restest {
namespace {

using ResourcePackfile = ResourceTest;

// The absolute path start-up keeps for a file of the working directory
// ("" stays "": no packfile).
std::string in_working_dir(const std::string& name) {
    // An empty name means start-up took no packfile, and it maps to "" rather than to the working
    // directory with a trailing slash, so it can be compared directly with qor::packfile.
    if (name.empty()) return "";
    char here[PATH_MAX];
    // A failed getcwd gives "?" instead of a path, so the caller's comparison with an absolute
    // packfile path fails rather than matching by accident.
    return getcwd(here, sizeof here) ? std::string(here) + "/" + name : "?";
}

// The identity is the CRC of the nine header words after the start-up adjustments: the trace and
// ignore-errors flags are cleared from word 0, and an even word 8 is made odd (6000 becomes 6001).
// Each case checks both the raw header and the adjusted one.
TEST_F(ResourcePackfile, IdentityIsTheCrcOfTheHeaderAsStartUpLeavesIt) {
    struct Case {
        const char* what;
        // Nine header words as a program might carry them.
        int32_t given[9];
        // The same words as start-up leaves them.
        int32_t as_started[9];
    };
    const Case cases[] = {
        {"plain", {0, 2000, 1700, 0, 0, 4, 40, 0, 6001}, {0, 2000, 1700, 0, 0, 4, 40, 0, 6001}},
        {"trace and ignore flags cleared",
         {int32_t(qor::FLAG_TRACE | qor::FLAG_IGNORE_ERRORS | 1), 2000, 1700, 9, 0, 4, 40, 0, 6001},
         {1, 2000, 1700, 9, 0, 4, 40, 0, 6001}},
        {"even process area made odd", {0, 2000, 1700, 0, 0, 4, 40, 0, 6000}, {0, 2000, 1700, 0, 0, 4, 40, 0, 6001}},
    };
    for (const Case& c : cases) {
        // Headers that differ only in those flags or in the parity of word 8 share one identity.
        EXPECT_EQ(qor::program_identity(c.given), crc32_of_words(c.as_started)) << c.what;
        // The adjustment is idempotent: an already adjusted header gives the same CRC.
        EXPECT_EQ(qor::program_identity(c.as_started), crc32_of_words(c.as_started)) << c.what;
    }
    // Every header word takes part.
    for (int w = 1; w < 9; w++) {
        int32_t other[9];
        std::memcpy(other, kHeader, sizeof other);
        // Adding 2 rather than 1 keeps the word's parity, so the even-to-odd step cannot fold the
        // changed word back onto the original one, as it does for 6000 and 6001.
        other[w] += 2;
        EXPECT_NE(qor::program_identity(other), qor::program_identity(kHeader)) << "word " << w;
    }
}

TEST_F(ResourcePackfile, EntriesAreFoundWhateverFolderAndCaseTheGameGives) {
    // 5000 bytes of varied values (i * 7 % 251, so byte 40 is 29), so a wrong offset or length in
    // the read shows up.
    std::string ship(5000, 'S');
    for (size_t i = 0; i < ship.size(); i++) ship[i] = char(i * 7 % 251);
    // The entries are stored under upper-case names with our identity, so find_packfile accepts
    // this file.
    write_file("game.pak", packfile_bytes({{"SHIP.FPG", ship}, {"A.B.C", "abc"}, {"README", "plain name"}},
                                          our_identity()));
    // find_packfile scans the working directory; npackfiles is the number of entries in the
    // packfile it takes.
    find_packfile();
    ASSERT_EQ(qor::npackfiles, 3);
    // The packfile is kept as an absolute path, not as the bare name.
    EXPECT_EQ(qor::packfile, in_working_dir("game.pak"));

    // 135 'd's plus "/ship.fpg" make 144 characters, the longest name accepted; too_long has 145
    // and misses.
    std::string long_ok = std::string(144 - 9, 'd') + "/ship.fpg";
    std::string too_long = std::string(145 - 9, 'd') + "/ship.fpg";
    struct Case {
        std::string name, expect;
    };
    // The name's folders are dropped and its file name is compared without regard to case, so a
    // leading slash or a folder still finds the entry. A missing or partial extension, an extra
    // suffix, and an empty file name ("" and "gfx/") all miss.
    const Case cases[] = {
        {"SHIP.FPG", ship},        {"ship.fpg", ship},     {"data/Ship.Fpg", ship}, {"/abs/x/y/ship.FPG", ship},
        {"a.b.c", "abc"},          {"dir/readme", "plain name"},
        {long_ok, ship},           {too_long, "<-1>"},     {"ship", "<-1>"},         {"ship.fpg.bak", "<-1>"},
        {"SHIP.FP", "<-1>"},       {"", "<-1>"},           {"gfx/", "<-1>"},
    };
    // packed gives the entry's bytes, or "<-1>" for a name that is not in the packfile.
    for (const Case& c : cases) EXPECT_EQ(packed(c.name.c_str()), c.expect) << c.name;

    // A backslash is a folder separator, and the game's own text is
    // changed to hold slashes.
    char game_text[] = "gfx\\sub\\Ship.fpg";
    // read_packfile rewrites the name it is given, so it needs writable text here.
    EXPECT_EQ(take_packed(qor::read_packfile(game_text)), ship);
    EXPECT_STREQ(game_text, "gfx/sub/Ship.fpg");
    const char* constant = "gfx\\Ship.fpg";
    // A name held in constant text still finds the entry, with its backslash taken as a folder
    // separator.
    EXPECT_EQ(packed(constant), ship);
}

// One working directory's files, and which of them start-up should take.
struct Scenario {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    // A file name relative to the scenario folder; in_working_dir turns it into the absolute path
    // that start-up stores.
    const char* expect_packfile;                              // "" = none in use
    const char* expect_tag;                                   // its TAG.TXT
};

TEST_F(ResourcePackfile, StartUpTakesTheFirstPackfileOfThisProgram) {
    // Flipping bit 16 gives an identity that is not ours.
    uint32_t ours = our_identity(), other = ours ^ 0x10000u;
    // A packfile whose single TAG.TXT entry names the file it came from, with up to three
    // identities (the last two default to 0).
    auto pack = [](const std::string& tag, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
        return packfile_bytes({{"TAG.TXT", tag}}, a, b, c);
    };
    std::string wrong_signature = pack("x", ours);
    // Byte 3 lies within the signature, so this file is not recognised as a packfile.
    wrong_signature[3] = 0x1B;
    std::string last_byte_free = pack("free", ours);
    // Changing byte 7 leaves the file acceptable.
    last_byte_free[7] = char(0xEE);
    // The last argument overrides the entry count written in the header.
    std::string zero_count = packfile_bytes({{"TAG.TXT", "zero"}}, ours, 0, 0, 0);
    std::string negative_count = packfile_bytes({{"TAG.TXT", "neg"}}, ours, 0, 0, -3);
    std::string absurd_count = packfile_bytes({{"TAG.TXT", "absurd"}}, ours, 0, 0, 0x7FFFFFFF);
    std::string short_directory = packfile_bytes({{"TAG.TXT", "short"}}, ours, 0, 0, 3);
    // The header (24 bytes) is kept, with room for only two 28-byte directory entries of the three
    // that the count claims.
    short_directory.resize(24 + 2 * 28);

    const Scenario cases[] = {
        {"another program's packfile is ignored", {{"a.pak", pack("a", other)}}, "", ""},
        {"first match in alphabetical order wins",
         {{"c.pak", pack("c", ours)}, {"a.pak", pack("a", other)}, {"b.pak", pack("b", ours)}},
         "b.pak", "b"},
        {"any of the three identities", {{"x.dat", pack("x", other, other, ours)}}, "x.dat", "x"},
        {"a name without a dot is never looked at", {{"PACKFILE", pack("p", ours)}}, "", ""},
        {"byte 7 of the signature is free", {{"f.pak", last_byte_free}}, "f.pak", "free"},
        {"wrong signature", {{"s.pak", wrong_signature}, {"t.pak", pack("t", ours)}}, "t.pak", "t"},
        {"count 0 is no packfile", {{"a.pak", zero_count}, {"b.pak", pack("b", ours)}}, "b.pak", "b"},
        {"negative count is no packfile", {{"a.pak", negative_count}, {"b.pak", pack("b", ours)}}, "b.pak", "b"},
        {"shorter than a header", {{"a.pak", pack("a", ours).substr(0, 20)}, {"b.pak", pack("b", ours)}}, "b.pak", "b"},
        // A packfile of ours whose directory is unusable ends the search.
        {"absurd count stops the search", {{"a.pak", absurd_count}, {"b.pak", pack("b", ours)}}, "", ""},
        {"short directory stops the search", {{"a.pak", short_directory}, {"b.pak", pack("b", ours)}}, "", ""},
    };
    // Each scenario runs in a fresh folder "s" so that find_packfile sees only that scenario's
    // files.
    for (const Scenario& c : cases) {
        std::filesystem::remove_all("s");
        std::filesystem::create_directory("s");
        ASSERT_EQ(chdir("s"), 0);
        for (const auto& [name, bytes] : c.files) write_file(name, bytes);
        find_packfile();
        EXPECT_EQ(qor::packfile, in_working_dir(c.expect_packfile)) << c.what;
        // Each packfile here holds only TAG.TXT, so a packfile that was taken shows a count of 1.
        EXPECT_EQ(qor::npackfiles, c.expect_packfile[0] ? 1 : 0) << c.what;
        // The tag shows which file was taken. With no packfile in use, every lookup misses.
        EXPECT_EQ(packed("tag.txt"), c.expect_packfile[0] ? c.expect_tag : "<-1>") << c.what;
        // Going back up lets the next iteration remove and recreate "s" from the test folder.
        ASSERT_EQ(chdir(".."), 0);
    }
}

TEST_F(ResourcePackfile, OnlyRegularFilesAreLookedAt) {
    // A folder named a.pak sorts before b.pak, so it is reached first and must be passed over.
    std::filesystem::create_directory("a.pak");
    ASSERT_EQ(mkfifo("a.pipe", 0644), 0);  // opening it would wait for a writer
    write_file("b.pak", packfile_bytes({{"TAG.TXT", "b"}}, our_identity()));
    find_packfile();
    EXPECT_EQ(qor::packfile, in_working_dir("b.pak"));
}

TEST_F(ResourcePackfile, DamagedEntriesGiveMinusTwoAndLeaveNoBuffer) {
    // 27 characters of text plus 300 'r's make 327 bytes. The unpacked lengths of 400 and 100
    // below are chosen to lie on either side of this.
    const std::string data = "the entry's data, repeated " + std::string(300, 'r');
    // Entry 1 ("BAD.TXT") is damaged; entry 0 must still read afterwards.
    auto field = [](const std::string& b, size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; k--) v = v << 8 | uint8_t(b[at + size_t(k)]);
        return v;
    };
    struct Case {
        const char* what;
        // Receives the bytes together with entry 1's data offset and packed length, both read
        // before the damage is done. From these cases, entry_field(1, 16), (1, 20) and (1, 24)
        // hold entry 1's offset, packed length and unpacked length.
        void (*damage)(std::string& bytes, uint32_t offset, uint32_t packed);
        const char* expect;
    };
    const Case cases[] = {
        {"offset past the end", [](std::string& b, uint32_t, uint32_t) { set32(b, entry_field(1, 16), 1 << 20); },
         "<-2>"},
        {"data running past the end",
         [](std::string& b, uint32_t, uint32_t) { set32(b, entry_field(1, 16), uint32_t(b.size() - 10)); }, "<-2>"},
        {"packed length past the end",
         [](std::string& b, uint32_t, uint32_t p) { set32(b, entry_field(1, 20), p + 1); }, "<-2>"},
        {"packed length 0", [](std::string& b, uint32_t, uint32_t) { set32(b, entry_field(1, 20), 0); }, "<-2>"},
        {"unpacked length larger than the data",
         [](std::string& b, uint32_t, uint32_t) { set32(b, entry_field(1, 24), 400); }, "<-2>"},
        {"unpacked length smaller than the data",
         [](std::string& b, uint32_t, uint32_t) { set32(b, entry_field(1, 24), 100); }, "<-2>"},
        {"unpacked length beyond any zlib stream",
         [](std::string& b, uint32_t, uint32_t) { set32(b, entry_field(1, 24), 0xFFFFFFFFu); }, "<-2>"},
        {"unpacked length 0: an empty entry",
         [](std::string& b, uint32_t, uint32_t) { set32(b, entry_field(1, 24), 0); }, "<0>"},
        {"damaged zlib stream",
         [](std::string& b, uint32_t o, uint32_t) {
             // Corrupts bytes 4 to 11 of the entry's stream while the directory fields stay
             // correct, so only decompression can notice the damage.
             for (size_t i = o + 4; i < o + 12; i++) b[i] = char(b[i] ^ 0xA5);
         },
         "<-2>"},
        {"stream cut short",
         [](std::string& b, uint32_t, uint32_t p) {
             // The recorded length is lowered together with the file, so the entry's range stays
             // inside the file and it is the truncated stream that fails.
             set32(b, entry_field(1, 20), p - 6);
             b.resize(b.size() - 6);
         },
         "<-2>"},
    };
    for (const Case& c : cases) {
        // The packfile is rebuilt for every case so that the damage does not accumulate.
        std::string bytes = packfile_bytes({{"GOOD.TXT", "good"}, {"BAD.TXT", data}}, our_identity());
        c.damage(bytes, field(bytes, entry_field(1, 16)), field(bytes, entry_field(1, 20)));
        write_file("game.pak", bytes);
        find_packfile();
        // Start-up still lists both entries: this damage is found only when the entry is read.
        ASSERT_EQ(qor::npackfiles, 2) << c.what;
        uint8_t stale = 0;
        qor::packptr = &stale;  // a failed read must not leave an old buffer behind
        EXPECT_EQ(packed("bad.txt"), c.expect) << c.what;
        // The good entry still reads after the failure, so a failed read leaves the packfile
        // usable.
        EXPECT_EQ(packed("good.txt"), "good") << c.what;
    }
}

TEST_F(ResourcePackfile, APackfileGoneSinceStartUpMissesEveryName) {
    write_file("game.pak", packfile_bytes({{"A.TXT", "a"}}, our_identity()));
    find_packfile();
    ASSERT_EQ(packed("a.txt"), "a");
    // Later lookups open the packfile again by its stored path, so removing the file turns every
    // name into a miss.
    std::filesystem::remove("game.pak");
    EXPECT_EQ(packed("a.txt"), "<-1>");
}

TEST_F(ResourcePackfile, ADeletedEntryIsNeverFoundAgain) {
    write_file("game.pak", packfile_bytes({{"SAVE.DAT", "old save"}, {"KEEP.DAT", "keep"}}, our_identity()));
    find_packfile();
    ASSERT_EQ(packed("save.dat"), "old save");

    // Deletion matches names as reads do: backslashes and the folder are dropped, and case is
    // ignored, so this removes SAVE.DAT.
    qor::packfile_del("games\\Save.dat");
    EXPECT_EQ(packed("save.dat"), "<-1>");
    EXPECT_EQ(packed("keep.dat"), "keep");
    // Written back: the entry's first name byte is 0 on disk ...
    std::string disk = read_file("game.pak");
    // Deletion zeroes only the first byte of the name and leaves the rest of the name on disk.
    EXPECT_EQ(disk[entry_field(0, 0)], '\0');
    EXPECT_EQ(disk.substr(entry_field(0, 1), 7), "AVE.DAT");
    EXPECT_EQ(disk.substr(entry_field(1, 0), 8), "KEEP.DAT");
    // ... so a later run does not find it either.
    find_packfile();
    // The deleted entry is still counted at start-up; it simply can no longer match any name.
    ASSERT_EQ(qor::npackfiles, 2);
    EXPECT_EQ(packed("save.dat"), "<-1>");
    EXPECT_EQ(packed("keep.dat"), "keep");

    // Deleting a name that is not there changes nothing.
    qor::packfile_del("other.dat");
    // The file is byte for byte unchanged.
    EXPECT_EQ(read_file("game.pak"), disk);
}

// Start-up keeps where the packfile and "data.qor" are: after the game
// changes folder, the same files serve it, and a file of the packfile's
// name in the new folder is never taken for it (nor rewritten).
TEST_F(ResourcePackfile, AFolderChangeKeepsThePackfileAndArchiveOfStartUp) {
    write_file("game.pak", packfile_bytes({{"SAVE.DAT", "packed"}}, our_identity()));
    write_file("stage/zipped.txt", "zipped");
    // The zip is built inside "stage", so the member is stored as "zipped.txt", with no folder, in
    // the test folder's data.qor.
    shell(dir_ + "/stage", "zip -q ../data.qor zipped.txt");
    find_packfile();
    // Kept to compare the packfile's size after the delete.
    const std::string pak = read_file("game.pak");

    std::filesystem::create_directory("elsewhere");
    const std::string unrelated = "an unrelated file that happens to share the packfile's name, 64 bytes long";
    write_file("elsewhere/game.pak", unrelated);
    write_file("elsewhere/data.qor", "not a zip");
    ASSERT_EQ(chdir("elsewhere"), 0);

    // Served from the packfile that start-up found, by its absolute path.
    EXPECT_EQ(packed("save.dat"), "packed");
    // Read from start-up's data.qor; the "not a zip" in this folder is not used.
    EXPECT_EQ(opened("zipped.txt"), "zipped");
    qor::packfile_del("save.dat");
    // The delete rewrote the start-up packfile, not the file of the same name in this folder.
    EXPECT_EQ(read_file("game.pak"), unrelated);
    EXPECT_EQ(packed("save.dat"), "<-1>");
    ASSERT_EQ(chdir(".."), 0);
    std::string disk = read_file("game.pak");
    // The delete does not change the packfile's length.
    ASSERT_EQ(disk.size(), pak.size());
    EXPECT_EQ(disk[entry_field(0, 0)], '\0') << "the start-up packfile has the entry marked deleted";
}

TEST_F(ResourcePackfile, LoadersLookInThePackfileThenPlainFilesThenTheZip) {
    write_file("game.pak", packfile_bytes({{"ORDER.TXT", "packed"}}, our_identity()));
    write_file("order.txt", "plain");
    write_file("stage/order.txt", "zipped");
    shell(dir_ + "/stage", "zip -q ../data.qor order.txt");
    find_packfile();

    // What every loader does: the packfile first, then qor_open_file.
    auto load = [](const char* name) {
        std::string p = packed(name);
        // Only a packfile miss ("<-1>") falls through to qor_open_file, which looks for plain
        // files before the zip.
        return p != "<-1>" ? p : opened(name);
    };
    EXPECT_EQ(load("order.txt"), "packed");
    // Deleting the entry uncovers the plain file.
    qor::packfile_del("order.txt");
    EXPECT_EQ(load("order.txt"), "plain");
    // Removing the plain file leaves only the zip member.
    std::filesystem::remove("order.txt");
    EXPECT_EQ(load("order.txt"), "zipped");
}

}  // namespace
}  // namespace restest
