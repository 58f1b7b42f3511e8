// A scratch working directory per test, with the image laid out afresh,
// and small helpers to make and inspect files there.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <zlib.h>

#include <cstring>

#include "files/files.h"
#include "files/packfile_format.h"
#include "files/resource.h"
#include "files/write_guard.h"
#include "library/memory_builtins.h"
#include "runtime/image_layout.h"
#include "tests/library/direct_call.h"
#include "tests/files/test_files.h"

namespace qortest {

class FileTest : public ::testing::Test {
   protected:
    void SetUp() override {
        fresh_memory();
        qor::clear_open_files();
        qor::clear_malloc_table();
        qor::mem[qor::G_file_unit_size] = 1;
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home_ = here;
        char tmpl[] = "/tmp/qorfiles.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        qor::clear_open_files();
        qor::npackfiles = 0;  // the packfile of a test lived in its folder
        qor::unsettle_game_folder();
        if (chdir(home_.c_str()) != 0) std::abort();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string dir_, home_;
};


// Writes may reach the devices too: a link to /dev/full makes every write
// fail, and the device lies outside the test's folder.
inline void allow_writes_to_devices() {
    setenv("QORVANE_WRITE_ROOT", "/dev", 1);
    qor::settle_game_folder();
    unsetenv("QORVANE_WRITE_ROOT");
}

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline void make_dir(const std::string& path) { ASSERT_TRUE(std::filesystem::create_directories(path)); }

// Names in a folder, sorted.
inline std::vector<std::string> names_in(const std::string& dir = ".") {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string bytes_of(int32_t word, size_t n) {
    return std::string(reinterpret_cast<const char*>(bytes_at(word)), n);
}

// For a child process: writes past `bytes` into any file fail (EFBIG)
// instead of killing it, which makes a write fail part way through.
inline void limit_file_size(rlim_t bytes) {
    rlimit lim{bytes, bytes};
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &lim);
}

// A packfile of the running image holding one entry, made the packfile in
// use the way start-up finds it.
inline void use_packfile(const std::string& file, const std::string& entry, const std::string& content) {
    int32_t header[9];
    std::memcpy(header, qor::mem, sizeof header);
    qor::PackHeader h;
    h.identity[0] = qor::program_identity(header);
    h.count = 1;
    std::vector<uint8_t> out;
    qor::put_pack_header(out, h);
    std::vector<uint8_t> z(compressBound(uLong(content.size())));
    uLongf zn = uLongf(z.size());
    ASSERT_EQ(compress(z.data(), &zn, reinterpret_cast<const Bytef*>(content.data()), uLong(content.size())), Z_OK);
    qor::PackEntry e;
    std::snprintf(e.name, sizeof e.name, "%s", entry.c_str());
    e.data_offset = uint32_t(qor::PACK_HEADER_BYTES + qor::PACK_ENTRY_BYTES);
    e.packed_length = uint32_t(zn);
    e.unpacked_length = uint32_t(content.size());
    qor::put_pack_entry(out, e);
    out.insert(out.end(), z.begin(), z.begin() + long(zn));
    write_file(file, std::string(out.begin(), out.end()));
    testing::internal::CaptureStdout();
    qor::busca_packfile();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(qor::npackfiles, 1);
}

// Is the entry still found in the packfile in use?
inline bool in_packfile(const char* name) {
    int32_t n = qor::read_packfile(name);
    if (n > 0) std::free(qor::packptr);
    return n > 0;
}

// Runs the built-in in a child and expects it to stop the program with
// error `n`, named after built-in `number`. Whatever the child did to the
// disk before stopping stays for the test to inspect.
#define EXPECT_RAISES(n, number, name, fn, ...)                                              \
    EXPECT_EXIT(                                                                             \
        {                                                                                    \
            dup2(2, 1);                                                                      \
            qor::v_function = number;                                                        \
            call_builtin(fn, __VA_ARGS__);                                                   \
            std::fflush(stdout);                                                             \
            std::_Exit(0);                                                                   \
        },                                                                                   \
        ::testing::ExitedWithCode(26), "Error " #n " \\(" name "\\)")

}  // namespace qortest
