// The encoding built-ins' inner loops: the keystream over image words
// (encode), zlib packing and unpacking of a file's bytes, and a whole
// encode_file of one file on disk (read, scramble, replace through a
// backup with a sync).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/packed_formats.h"
#include "library/builtins.h"
#include "runtime/memory.h"

using namespace qor;

namespace {

// Builds text lines such as "tile 0 at 0\n" (12 bytes) for i = 0, 1, 2 and so on until at least
// `bytes` are gathered, then trims to exactly `bytes`; the numbers repeat every 97 and 31 lines,
// so the text packs well.
std::vector<uint8_t> level_text(size_t bytes) {
    std::vector<uint8_t> out;
    for (size_t i = 0; out.size() < bytes; i++) {
        std::string line = "tile " + std::to_string(i % 97) + " at " + std::to_string(i % 31) + "\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(bytes);
    return out;
}

void BM_EncodeWords(benchmark::State& state) {
    // The static allocates game memory once for every Arg of this benchmark; on failure the error
    // is set before the timing loop, which then does not run.
    static bool ready = allocate_memory(1 << 20);
    if (!ready) state.SkipWithError("no memory");
    int32_t words = int32_t(state.range(0));
    // Writes the key "key" with its terminator at word 5000, seen through memb as bytes; pila[3]
    // points the call there.
    std::memcpy(memb + 5000 * 4, "key", 4);
    for (auto _ : state) {
        // The arguments are written again on every pass so that each call sees the same stack,
        // whatever the previous call left in it.
        pila[1] = 10000;
        pila[2] = words;
        pila[3] = 5000;
        sp = 1;
        bi_encode();
        benchmark::DoNotOptimize(mem[10000]);
    }
    // Four bytes per word; for example, 65536 words count as 256 KiB per pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * words * 4);
}
BENCHMARK(BM_EncodeWords)->Arg(256)->Arg(65536);

void BM_PackBytes(benchmark::State& state) {
    std::vector<uint8_t> in = level_text(size_t(state.range(0)));
    for (auto _ : state) {
        // The buffer is made inside the loop, so every pass packs into an empty buffer and its
        // growth is timed.
        Buffer out;
        benchmark::DoNotOptimize(pack_bytes(in.data(), in.size(), out));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PackBytes)->Arg(4096)->Arg(1 << 20);

void BM_UnpackBytes(benchmark::State& state) {
    std::vector<uint8_t> in = level_text(size_t(state.range(0)));
    Buffer packed;
    pack_bytes(in.data(), in.size(), packed);
    // Lays out what unpack_bytes reads: a header that records the unpacked size, then the packed
    // bytes.
    std::vector<uint8_t> file(COMPRESSED_HEADER_BYTES + packed.size());
    compressed_header(uint32_t(in.size()), file.data());
    std::memcpy(file.data() + COMPRESSED_HEADER_BYTES, packed.data(), packed.size());
    for (auto _ : state) {
        Buffer out;
        benchmark::DoNotOptimize(unpack_bytes(file.data(), file.size(), out));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UnpackBytes)->Arg(4096)->Arg(1 << 20);

// encode_file and decode_file in turn on one file in a scratch folder.
void BM_EncodeFileOnDisk(benchmark::State& state) {
    static bool ready = allocate_memory(1 << 20);
    if (!ready) state.SkipWithError("no memory");
    // mkdtemp fills in the XXXXXX in tmpl itself, so the later rmdir removes the same folder.
    char tmpl[] = "/tmp/qorbench.XXXXXX";
    char here[4096];
    if (!mkdtemp(tmpl) || !getcwd(here, sizeof here) || chdir(tmpl) != 0) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::vector<uint8_t> data = level_text(size_t(state.range(0)));
    FILE* f = std::fopen("level.dat", "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    // The file name is copied with its terminator (10 bytes) to word 5000 and the key to word
    // 5100, which pila[1] and pila[2] name.
    std::memcpy(memb + 5000 * 4, "level.dat", 10);
    std::memcpy(memb + 5100 * 4, "key", 4);
    // The directory search reports each pattern on standard output.
    std::fflush(stdout);
    // Keeps a copy of the real stdout so it can be restored after the loop; the flushes around the
    // swap keep buffered text on the right descriptor.
    int saved_out = dup(1);
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    // Encoding and decoding in turn returns the file to its plain bytes every two passes.
    bool encoded = false;
    for (auto _ : state) {
        pila[1] = 5000;
        pila[2] = 5100;
        sp = 1;
        encoded ? bi_decode_file() : bi_encode_file();
        encoded = !encoded;
    }
    std::fflush(stdout);
    dup2(saved_out, 1);
    close(saved_out);
    close(null_fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    std::remove("level.dat");
    // A failed cleanup is reported as an error rather than ignored.
    if (chdir(here) != 0 || rmdir(tmpl) != 0) state.SkipWithError("scratch folder left behind");
}
BENCHMARK(BM_EncodeFileOnDisk)->Arg(4096)->Arg(1 << 20);

}  // namespace
BENCHMARK_MAIN();
