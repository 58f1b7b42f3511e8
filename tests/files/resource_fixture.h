// A scratch working directory with a program image whose header words are
// known, and builders for packfiles and zip archives that do not go
// through the code under test.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "files/resource.h"
#include "runtime/loader.h"
#include "runtime/memory.h"
#include "tests/files/test_files.h"

namespace restest {

using qortest::read_file;
using qortest::write_file;

// Header words 0..8 of the image in use, as start-up leaves them.
constexpr int32_t kHeader[9] = {0, 2000, 1700, 0, 0, 4, 40, 0, 6001};

// CRC-32 of the nine words' little-endian bytes, computed byte by byte
// (polynomial 0xEDB88320) rather than through zlib.
inline uint32_t crc32_of_words(const int32_t w[9]) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < 9; i++)
        for (int k = 0; k < 4; k++) {
            crc ^= (uint32_t(w[i]) >> (8 * k)) & 0xFF;
            for (int b = 0; b < 8; b++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    return ~crc;
}

inline void put32(std::string& s, uint32_t v) {
    for (int k = 0; k < 4; k++) s.push_back(char(v >> (8 * k)));
}
inline void set32(std::string& s, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) s[at + size_t(k)] = char(v >> (8 * k));
}

inline std::string zlib_bytes(const std::string& data) {
    uLongf n = compressBound(uLong(data.size()));
    std::string out(n, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
                 uLong(data.size())) != Z_OK)
        std::abort();
    out.resize(n);
    return out;
}

struct PackItem {
    std::string name;  // as stored in the 16-byte field
    std::string data;  // unpacked
};

// A packfile laid out by hand: header, directory, then each entry's zlib
// stream in order. The count word is the number of items unless given.
inline std::string packfile_bytes(const std::vector<PackItem>& items, uint32_t id0, uint32_t id1 = 0,
                                  uint32_t id2 = 0, std::optional<int32_t> count = std::nullopt) {
    std::string out("dat\x1A\x0D\x0A\x00\x01", 8);
    put32(out, id0);
    put32(out, id1);
    put32(out, id2);
    put32(out, count ? uint32_t(*count) : uint32_t(items.size()));
    size_t offset = 24 + 28 * items.size();
    std::string data;
    for (const PackItem& it : items) {
        std::string name = it.name;
        name.resize(16, '\0');
        out += name;
        std::string z = zlib_bytes(it.data);
        put32(out, uint32_t(offset + data.size()));
        put32(out, uint32_t(z.size()));
        put32(out, uint32_t(it.data.size()));
        data += z;
    }
    return out + data;
}

// Offset of directory entry i's field at byte `field` (16 offset, 20
// packed length, 24 unpacked length).
inline size_t entry_field(size_t i, size_t field) { return 24 + 28 * i + field; }


// Reads a stream whole the way the loaders do (seek to the end, tell,
// rewind, read) and closes it.
inline std::string slurp(FILE* f) {
    if (!f) return "<none>";
    std::string out;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long n = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        out.resize(size_t(n < 0 ? 0 : n));
        out.resize(std::fread(out.data(), 1, out.size(), f));
    }
    std::fclose(f);
    return out;
}

// Runs a shell command (the real `zip`) in `dir`.
inline void shell(const std::string& dir, const std::string& cmd) {
    std::string line = "cd '" + dir + "' && " + cmd + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

class ResourceTest : public ::testing::Test {
   protected:
    void SetUp() override {
        if (!qor::allocate_memory(65536)) std::abort();
        std::memcpy(qor::mem, kHeader, sizeof kHeader);
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home_ = here;
        char tmpl[] = "/tmp/qorres.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        qor::datastartpos = 0;
        qor::exebin[0] = '\0';
        find_packfile();  // none yet: clears what an earlier test left
    }
    void TearDown() override {
        qor::datastartpos = 0;
        qor::exebin[0] = '\0';
        if (chdir(home_.c_str()) != 0) std::abort();
        find_packfile();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Start-up's packfile search, its listing line kept off the output.
    static void find_packfile() {
        testing::internal::CaptureStdout();
        qor::busca_packfile();
        testing::internal::GetCapturedStdout();
    }

    uint32_t our_identity() const { return crc32_of_words(kHeader); }

    std::string dir_, home_;
};

// The result of read_packfile: the entry's bytes (freed here), or "<-1>",
// "<-2>", "<0>".
inline std::string take_packed(int32_t n) {
    if (n <= 0) {
        EXPECT_EQ(qor::packptr, nullptr);
        return "<" + std::to_string(n) + ">";
    }
    std::string out(reinterpret_cast<const char*>(qor::packptr), size_t(n));
    std::free(qor::packptr);
    qor::packptr = nullptr;
    return out;
}

// The packfile step of a loader.
inline std::string packed(const char* name) { return take_packed(qor::read_packfile(name)); }

// qor_open_file with its progress lines kept off the output.
inline std::string opened(const char* name) {
    testing::internal::CaptureStdout();
    FILE* f = qor::qor_open_file(name);
    testing::internal::GetCapturedStdout();
    return slurp(f);
}

}  // namespace restest
