// Finding and reading a 1 MB resource: from a plain file, from the
// packfile (inflating its zlib entry) and from the zip archive "data.qor"
// (deflated and stored members), each the way a loader reads it whole.
// The runtime's progress lines go to /dev/null; the figures to the
// original standard output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/packfile_format.h"
#include "files/resource.h"
#include "runtime/memory.h"

namespace {

// The size of the resource in bytes (1 MiB). check() compares every read against it, and each
// benchmark counts it once per iteration in SetBytesProcessed.
constexpr size_t kSize = 1 << 20;
// main copies these nine words to the start of qor::mem, and make_files passes the same array to
// qor::program_identity for the pack header.
constexpr int32_t kHeader[9] = {0, 2000, 1700, 0, 0, 4, 40, 0, 6001};

// Picture-like bytes: smooth gradients with some noise, which deflate
// packs to about a third.
std::vector<uint8_t> resource_bytes() {
    std::vector<uint8_t> v(kSize);
    // The fixed seed makes every run write identical bytes.
    uint32_t seed = 12345;
    for (size_t i = 0; i < kSize; i++) {
        seed = seed * 1103515245u + 12345u;
        // The byte index is read as a 1024-wide grid, so the value climbs by one every 8 columns
        // and every 8 rows. Two bits of the generator add noise of 0..3, and the uint8_t cast
        // wraps the sum. For example, i = 16448 gives x 64 and y 16, so 8 + 2 = 10 plus noise.
        size_t x = i % 1024, y = i / 1024;
        v[i] = uint8_t((x / 8 + y / 8) + ((seed >> 16) & 3));
    }
    return v;
}

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed open, a short write or a failed close aborts, so no benchmark runs on a partial
    // file.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
}

void make_files() {
    std::vector<uint8_t> data = resource_bytes();
    write("plain.dat", data);
    write("deflated.dat", data);
    write("stored.bin", data);
    // One archive holds both members: -9 deflates deflated.dat and -0 stores stored.bin. This
    // needs the zip command, and a nonzero exit aborts. The loose copies are then removed, so
    // those two names exist only as archive members.
    if (std::system("zip -q -9 data.qor deflated.dat && zip -q -0 data.qor stored.bin") != 0) std::abort();
    std::remove("deflated.dat");
    std::remove("stored.bin");

    qor::PackHeader h;
    h.identity[0] = qor::program_identity(kHeader);
    h.count = 1;
    std::vector<uint8_t> pak;
    qor::put_pack_header(pak, h);
    // compressBound gives the worst-case output size. compress2 then overwrites n with the real
    // compressed length, which becomes packed_length and the count of bytes appended.
    uLongf n = compressBound(uLong(data.size()));
    std::vector<uint8_t> z(n);
    if (compress2(z.data(), &n, data.data(), uLong(data.size()), 9) != Z_OK) std::abort();
    qor::PackEntry e;
    std::strcpy(e.name, "PACKED.DAT");
    // The compressed bytes follow the header and the single entry directly, so the data offset is
    // the size of both.
    e.data_offset = uint32_t(qor::PACK_HEADER_BYTES + qor::PACK_ENTRY_BYTES);
    e.packed_length = uint32_t(n);
    e.unpacked_length = uint32_t(data.size());
    qor::put_pack_entry(pak, e);
    pak.insert(pak.end(), z.begin(), z.begin() + long(n));
    write("game.pak", pak);
    // Aborts unless the runtime's scan counts exactly one pack file.
    qor::busca_packfile();
    if (qor::npackfiles != 1) std::abort();
}

// The loader's way with a stream: seek to the end, tell, rewind, read.
size_t read_whole(FILE* f) {
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    // If ftell fails it returns a negative value, which makes the buffer empty. Zero bytes are
    // then read, and check() reports the wrong length.
    long n = std::ftell(f);
    std::rewind(f);
    std::vector<uint8_t> buf(n < 0 ? 0 : size_t(n));
    size_t got = std::fread(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    // Keeps the read buffer from being optimised away.
    benchmark::DoNotOptimize(buf.data());
    return got;
}

void check(benchmark::State& state, size_t got) {
    if (got != kSize) state.SkipWithError("wrong length");
}

void BM_PlainFile(benchmark::State& state) {
    for (auto _ : state) check(state, read_whole(qor::qor_open_file("plain.dat")));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_Packfile(benchmark::State& state) {
    for (auto _ : state) {
        // A negative return cast to size_t cannot equal kSize, so failures show up as "wrong
        // length". The buffer in qor::packptr is freed every iteration, so each iteration pays for
        // both allocation and inflation.
        int32_t n = qor::read_packfile("packed.dat");
        check(state, size_t(n));
        std::free(qor::packptr);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_ZipDeflated(benchmark::State& state) {
    for (auto _ : state) check(state, read_whole(qor::qor_open_file("deflated.dat")));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_ZipStored(benchmark::State& state) {
    for (auto _ : state) check(state, read_whole(qor::qor_open_file("stored.bin")));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

BENCHMARK(BM_PlainFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Packfile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZipDeflated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZipStored)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp fills in the XXXXXX suffix. Every file the benchmarks make lives in this directory,
    // and it is removed at exit.
    char dir[] = "/tmp/resource_bench.XXXXXX";
    char home[4096];
    if (!mkdtemp(dir) || !getcwd(home, sizeof home) || chdir(dir) != 0) return 1;
    if (!qor::allocate_memory(65536)) return 1;
    std::memcpy(qor::mem, kHeader, sizeof kHeader);

    // Keep the figures, drop the runtime's progress lines.
    std::fflush(stdout);
    int figures = dup(1);
    int null = open("/dev/null", O_WRONLY);
    if (figures < 0 || null < 0 || dup2(null, 1) < 0) return 1;
    std::ofstream out("/dev/fd/" + std::to_string(figures));

    make_files();
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&out);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Leaves the directory before removing it. A failed rm makes the exit status 1.
    if (chdir(home) != 0) return 1;
    std::string clean = std::string("rm -rf '") + dir + "'";
    return std::system(clean.c_str()) == 0 ? 0 : 1;
}
