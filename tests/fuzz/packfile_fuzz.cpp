// Packfiles are outside input: start-up's search and every read of an
// entry must turn any bytes into entries or refusals, never a crash, an
// unbounded allocation or a read outside the file.
//
// The input is the packfile itself. Its byte 7 is never examined by the
// runtime, so the harness uses it: when it is even, the first identity
// word is made the running program's, so the fuzzer reaches the directory
// and the entries instead of stopping at the identity check.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/packfile_format.h"
#include "files/resource.h"
#include "runtime/memory.h"

namespace {

constexpr int32_t kHeader[9] = {0, 2000, 1700, 0, 0, 4, 40, 0, 6001};

char scratch[] = "/tmp/packfile_fuzz.XXXXXX";
char home[4096];

bool set_up() {
    if (!qor::allocate_memory(65536)) std::abort();
    std::memcpy(qor::mem, kHeader, sizeof kHeader);
    if (!mkdtemp(scratch) || !getcwd(home, sizeof home)) std::abort();
    // The lookups report every step on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = set_up();
    (void)ready;
    // The packfile is searched for in the working directory; libFuzzer
    // reads its corpus by relative paths, so only stay there for the run.
    if (chdir(scratch) != 0) std::abort();
    std::vector<uint8_t> file(data, data + size);
    if (size >= 12 && file[7] % 2 == 0) {
        uint32_t id = qor::program_identity(kHeader);
        for (int k = 0; k < 4; k++) file[8 + size_t(k)] = uint8_t(id >> (8 * k));
    }
    FILE* f = std::fopen("game.pak", "wb");
    if (!f) std::abort();
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    qor::busca_packfile();
    if (qor::npackfiles > 0) {
        // Every name the directory holds (as far as the input has them),
        // then one it does not.
        std::vector<std::string> names;
        for (size_t i = 0; i < 64 && 24 + 28 * (i + 1) <= size; i++)
            names.emplace_back(reinterpret_cast<const char*>(file.data() + 24 + 28 * i),
                               strnlen(reinterpret_cast<const char*>(file.data() + 24 + 28 * i), 16));
        names.push_back("NOT.THERE");
        for (const std::string& n : names) {
            int32_t got = qor::read_packfile(n.c_str());
            if (got > 0) {
                // The whole buffer must be there to be read.
                volatile uint8_t sum = 0;
                for (int32_t i = 0; i < got; i++) sum = uint8_t(sum + qor::packptr[i]);
                std::free(qor::packptr);
            } else if (qor::packptr) {
                std::abort();  // a failed read left a buffer behind
            }
        }
        if (!names.empty()) qor::packfile_del(names.front().c_str());
    }
    std::remove("game.pak");
    if (chdir(home) != 0) std::abort();
    return 0;
}
