// The zip archive: members of "data.qor" or of an archive appended to the
// runtime, made by the real `zip` command; damaged and truncated archives.
#include <string>
#include <vector>

#include "files/resource.h"
#include "tests/files/resource_fixture.h"

namespace restest {
namespace {

// Compression method of a member, read from its local header (0 stored,
// 8 deflated), or -1 when the archive has no such member.
int method_of(const std::string& zip, const std::string& name) {
    for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4)) {
        if (at + 30 > zip.size()) break;
        size_t name_len = uint8_t(zip[at + 26]) | size_t(uint8_t(zip[at + 27])) << 8;
        if (zip.compare(at + 30, name_len, name) == 0) return uint8_t(zip[at + 8]) | uint8_t(zip[at + 9]) << 8;
    }
    return -1;
}

std::string patterned(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++) s[i] = char((i * 31 + size_t(seed)) % 97 + 20);
    return s;
}

class ResourceZip : public ResourceTest {
   protected:
    // data.qor: deflated members in mixed case and in folders, a stored
    // one and one of length 0. Returns the archive's bytes.
    std::string make_archive(const std::string& out = "data.qor") {
        write_file("stage/Ship.FPG", ship_);
        write_file("stage/fpg/Boat.fpg", boat_);
        write_file("stage/deep/Sub/Thing.txt", "deep");
        write_file("stage/empty.dat", "");
        write_file("stage/stored.bin", stored_);
        shell(dir_ + "/stage", "zip -q -X -9 ../" + out + " Ship.FPG fpg/Boat.fpg deep/Sub/Thing.txt empty.dat");
        shell(dir_ + "/stage", "zip -q -X -0 ../" + out + " stored.bin");
        std::filesystem::remove_all("stage");
        std::string zip = read_file(out);
        EXPECT_EQ(method_of(zip, "Ship.FPG"), 8);
        EXPECT_EQ(method_of(zip, "fpg/Boat.fpg"), 8);
        EXPECT_EQ(method_of(zip, "stored.bin"), 0);
        return zip;
    }

    const std::string ship_ = patterned(10000, 1), boat_ = patterned(3000, 2), stored_ = patterned(777, 3);
};

TEST_F(ResourceZip, MembersAreFoundByNameAndExtensionInAnyCase) {
    make_archive();
    struct Case {
        const char* name;
        std::string expect;
    };
    const Case cases[] = {
        {"Ship.FPG", ship_},         {"ship.fpg", ship_},     {"SHIP.fpg", ship_},
        {"gfx\\Ship.fpg", ship_},    {"any/dir/ship.fpg", ship_},  // the game's folders are not looked at
        {"boat.fpg", boat_},         {"maps/BOAT.FPG", boat_},     // then the extension's folder
        {"stored.bin", stored_},     {"empty.dat", "<none>"},      // length 0 counts as missing
        {"thing.txt", "<none>"},     {"deep/Sub/Thing.txt", "<none>"},
        {"missing.fpg", "<none>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opened(c.name), c.expect) << c.name;
        std::string with_slashes = c.name;
        for (char& ch : with_slashes)
            if (ch == '\\') ch = '/';
        EXPECT_STREQ(qor::full, c.expect == "<none>" ? "" : with_slashes.c_str()) << c.name;
    }
    // A file on disk comes before the archive.
    write_file("ship.fpg", "on disk");
    EXPECT_EQ(opened("Ship.fpg"), "on disk");
}

TEST_F(ResourceZip, DirectReadsAndWhatTheyReport) {
    make_archive();
    testing::internal::CaptureStdout();
    int32_t n = qor::qorz_open_file("SHIP.FPG");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(n, int32_t(ship_.size()));
    ASSERT_NE(qor::zipptr, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(qor::zipptr), size_t(n)), ship_);
    EXPECT_EQ(out.substr(0, 27), "qorz open file: [SHIP.FPG]\n");
    EXPECT_NE(out.find("Looking for SHIP.FPG\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FOUND IT!Read 10000 of 10000 byte\n"), std::string::npos) << out;

    testing::internal::CaptureStdout();
    EXPECT_EQ(qor::qorz_open_file("empty.dat"), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("FOUND IT!Read 0 of 0 byte\n"), std::string::npos) << out;

    testing::internal::CaptureStdout();
    EXPECT_EQ(qor::qorz_open_file("fpg/boat.FPG"), int32_t(boat_.size()));
    EXPECT_EQ(qor::qorz_open_file("nothere.txt"), 0);
    testing::internal::GetCapturedStdout();
}

TEST_F(ResourceZip, AMemberStreamOutlivesLaterLookups) {
    make_archive();
    testing::internal::CaptureStdout();
    FILE* ship = qor::qor_open_file("ship.fpg");
    FILE* boat = qor::qor_open_file("boat.fpg");
    FILE* again = qor::qor_open_file("ship.fpg");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(boat, nullptr);
    EXPECT_NE(out.find(", len: 10000\n"), std::string::npos) << out;

    // Reads, seeks and tells as a loader does, after other zip reads.
    char four[4];
    ASSERT_EQ(std::fseek(ship, 9996, SEEK_SET), 0);
    EXPECT_EQ(std::fread(four, 1, 8, ship), 4u);
    EXPECT_EQ(std::string(four, 4), ship_.substr(9996));
    EXPECT_EQ(std::ftell(ship), 10000);
    EXPECT_EQ(slurp(ship), ship_);
    EXPECT_EQ(slurp(boat), boat_);
    EXPECT_EQ(slurp(again), ship_);
}

TEST_F(ResourceZip, AnArchiveAppendedToTheRuntime) {
    std::string zip = make_archive("appended.zip");
    std::filesystem::remove("appended.zip");
    // With an appended archive, data.qor is not looked at.
    write_file("stage/Ship.FPG", "from data.qor");
    shell(dir_ + "/stage", "zip -q ../data.qor Ship.FPG");
    std::string runtime = patterned(4321, 9), program = patterned(555, 8);
    std::string trailer;
    put32(trailer, uint32_t(program.size()));
    put32(trailer, uint32_t(zip.size()));
    trailer += "DX";
    write_file("mygame", runtime + program + zip + trailer);
    std::snprintf(qor::exebin, sizeof qor::exebin, "%s/mygame", dir_.c_str());
    qor::datastartpos = int64_t(runtime.size() + program.size());

    EXPECT_EQ(opened("Ship.fpg"), ship_);
    EXPECT_EQ(opened("boat.fpg"), boat_);
    EXPECT_EQ(opened("stored.bin"), stored_);

    // The range is the archive's own: starting it one byte late finds nothing.
    qor::datastartpos += 1;
    EXPECT_EQ(opened("Ship.fpg"), "<none>");
    qor::datastartpos = 1 << 20;  // beyond the file
    EXPECT_EQ(opened("Ship.fpg"), "<none>");
}

TEST_F(ResourceZip, DamagedArchivesFindNothing) {
    const std::string zip = make_archive("good.zip");
    size_t stored_data = zip.find(stored_.substr(0, 40));
    ASSERT_NE(stored_data, std::string::npos);
    size_t ship_header = zip.find("Ship.FPG");
    ASSERT_NE(ship_header, std::string::npos);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string end_record_gone = zip.substr(0, zip.size() - 22);
    std::string flipped_stored = zip;
    flipped_stored[stored_data + 100] = char(flipped_stored[stored_data + 100] ^ 1);
    std::string flipped_deflated = zip;
    for (size_t i = ship_header + 40; i < ship_header + 60; i++) flipped_deflated[i] = char(flipped_deflated[i] ^ 0x5A);
    std::string directory_far = zip;
    set32(directory_far, zip.size() - 6, 0x7FFFFFF0u);  // central directory offset
    std::string sizes_huge = zip;
    size_t central = zip.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    set32(sizes_huge, central + 24, 0xFFFFFFF0u);  // uncompressed size of the first member
    ASSERT_EQ(zip.compare(0, 4, "PK\x03\x04"), 0);
    std::string both_sizes_huge = sizes_huge;
    set32(both_sizes_huge, 22, 0x7FFFFFF0u);  // ... in its local header too
    set32(both_sizes_huge, central + 24, 0x7FFFFFF0u);

    const Case cases[] = {
        {"empty file", ""},
        {"not a zip", patterned(5000, 4)},
        {"cut in half", zip.substr(0, zip.size() / 2)},
        {"end record gone", end_record_gone},
        {"central directory beyond the end", directory_far},
        {"a byte of stored data changed (CRC)", flipped_stored},
        {"deflated data damaged", flipped_deflated},
        {"uncompressed size absurd", sizes_huge},
        {"uncompressed size absurd in both headers", both_sizes_huge},
    };
    for (const Case& c : cases) {
        write_file("data.qor", c.bytes);
        const char* name = c.bytes == flipped_stored ? "stored.bin" : "ship.fpg";
        EXPECT_EQ(opened(name), "<none>") << c.what;
        EXPECT_STREQ(qor::full, "") << c.what;
    }
    // The same lookups on the sound archive work: the damage made the difference.
    write_file("data.qor", zip);
    EXPECT_EQ(opened("stored.bin"), stored_);
    EXPECT_EQ(opened("ship.fpg"), ship_);
}

}  // namespace
}  // namespace restest
