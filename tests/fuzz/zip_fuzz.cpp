// Zip archives are outside input: "data.qor" in the working directory and
// the archive appended to a bundled runtime. Any bytes must give members
// or refusals, never a crash, an unbounded allocation or a read outside
// the archive's byte range. A member handed out as a stream must behave
// as a file of its length: reads end there, seeks report where they went
// and a seek before the start fails.
//
// The input is the archive. It is tried both as "data.qor" and inside a
// bundle (a runtime-like prefix, the archive, the 10-byte trailer), under
// the names its central directory holds and a few fixed ones.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/resource.h"
#include "runtime/loader.h"

namespace {

constexpr size_t PREFIX_BYTES = 61;  // stands for the runtime before the archive

char scratch[] = "/tmp/zip_fuzz.XXXXXX";
char home[4096];

bool set_up() {
    if (!mkdtemp(scratch) || !getcwd(home, sizeof home)) std::abort();
    // The lookups report every step on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return true;
}

void write_file(const char* name, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// Names of the central directory entries, as far as the input holds them.
std::vector<std::string> directory_names(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    for (size_t i = 0; i + 46 <= size && names.size() < 8; i++) {
        if (std::memcmp(data + i, "PK\1\2", 4) != 0) continue;
        size_t len = le16(data + i + 28);
        if (len == 0 || len > 144 || i + 46 + len > size) continue;
        names.emplace_back(reinterpret_cast<const char*>(data + i + 46), len);
        if (names.back().find('\0') != std::string::npos) names.pop_back();
    }
    return names;
}

// Reads the whole stream in steps of varying size, then checks seeks.
void check_stream(FILE* f, const uint8_t* data, size_t size) {
    std::vector<uint8_t> got;
    uint8_t buf[4096];
    size_t step_at = 0;
    for (;;) {
        size_t want = size ? 1 + data[step_at++ % size] * 16u : sizeof buf;
        if (want > sizeof buf) want = sizeof buf;
        size_t n = std::fread(buf, 1, want, f);
        got.insert(got.end(), buf, buf + n);
        if (n < want) break;
    }
    const long length = long(got.size());
    if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) != length) std::abort();
    if (length > 0) {
        if (std::fseek(f, -1, SEEK_END) != 0 || std::fgetc(f) != got.back()) std::abort();
        if (std::fseek(f, length / 2, SEEK_SET) != 0 || std::fgetc(f) != got[size_t(length / 2)]) std::abort();
    }
    // Past the end: the seek succeeds, nothing is read.
    if (std::fseek(f, length + 100, SEEK_SET) != 0 || std::fread(buf, 1, 1, f) != 0) std::abort();
    // Before the start: refused.
    if (std::fseek(f, -1 - length, SEEK_END) == 0) std::abort();
    std::fclose(f);
}

void look_up_all(const std::vector<std::string>& names, const uint8_t* data, size_t size) {
    for (const std::string& n : names) {
        int32_t len = qor::qorz_open_file(n.c_str());
        if (len > 0) {
            volatile uint8_t sum = 0;  // the whole member must be there to read
            for (int32_t i = 0; i < len; i++) sum = uint8_t(sum + qor::zipptr[i]);
        } else if (len < 0) {
            std::abort();
        }
        if (FILE* f = qor::memz_open_file(n.c_str())) check_stream(f, data, size);
    }
    std::free(qor::zipptr);
    qor::zipptr = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = set_up();
    (void)ready;
    if (chdir(scratch) != 0) std::abort();
    std::vector<std::string> names = directory_names(data, size);
    names.insert(names.end(), {"ship.fpg", "A.TXT", "fpg/ship.fpg", "missing.dat"});
    std::vector<uint8_t> archive(data, data + size);

    // data.qor in the working directory.
    write_file("data.qor", archive);
    qor::datastartpos = 0;
    qor::exebin[0] = 0;
    look_up_all(names, data, size);
    std::remove("data.qor");

    // The same archive appended to a runtime, followed by its trailer.
    std::vector<uint8_t> bundle(PREFIX_BYTES, 0x7F);
    bundle.insert(bundle.end(), archive.begin(), archive.end());
    const uint32_t a = PREFIX_BYTES, d = uint32_t(size);
    for (uint32_t v : {a, d})
        for (int k = 0; k < 4; k++) bundle.push_back(uint8_t(v >> (8 * k)));
    bundle.push_back('D');
    bundle.push_back('X');
    write_file("bundle", bundle);
    std::snprintf(qor::exebin, sizeof qor::exebin, "%s/bundle", scratch);
    qor::datastartpos = int64_t(PREFIX_BYTES);
    look_up_all(names, data, size);
    qor::datastartpos = 0;
    qor::exebin[0] = 0;
    std::remove("bundle");

    if (chdir(home) != 0) std::abort();
    return 0;
}
