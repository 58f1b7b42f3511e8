// The pitch effect's cost against SDL_mixer's own mixing, in one run.
//
// Mixing: SDL's disk driver writes to /dev/null with no delay, so the
// audio thread mixes as fast as it can; a post-mix hook reads that
// thread's own CPU clock, and each benchmark reports the audio thread's
// CPU time per second of audio (manual time) and per output sample:
//   Mix/0  the driver alone, no channel playing
//   Mix/1  eight looping channels mixed by SDL_mixer, no effect
//   Mix/2  the same eight channels through the pitch effect, each at its
//          own frequency (64 .. 1024)
// The effect's share is Mix/2 - Mix/1; SDL_mixer's is Mix/1 - Mix/0.
// Thread CPU time does not count the time other processes take the core.
//
// Effect: the effect alone on one 4096-byte block, per output value.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sound/freq_effect.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "sound/sound_tables.h"

namespace {

constexpr int CHANNELS = 8;
constexpr int FREQS[CHANNELS] = {64, 128, 200, 256, 300, 400, 512, 1024};
constexpr double BYTES_PER_SECOND = 44100.0 * 4;

std::atomic<uint64_t> mixed_bytes{0};
std::atomic<int64_t> audio_cpu_ns{0};

void count_mix(void*, Uint8*, int len) {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    audio_cpu_ns.store(int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec, std::memory_order_relaxed);
    mixed_bytes.fetch_add(uint64_t(len), std::memory_order_release);
}

// Two seconds of a tone per channel, 16-bit stereo at the device rate.
std::string wav(int seed) {
    std::string s = "RIFF....WAVEfmt ";
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++) s += char(v >> (8 * i));
    };
    const uint32_t values = 44100 * 2 * 2;
    put(16, 4), put(1, 2), put(2, 2), put(44100, 4), put(44100 * 4, 4), put(4, 2), put(16, 2);
    s += "data";
    put(values * 2, 4);
    for (uint32_t i = 0; i < values; i++) put(uint16_t(int16_t((i * (7 + seed)) % 8000 - 4000)), 2);
    return s;
}

int32_t codes[CHANNELS];

bool open_mixer() {
    static bool open = false;
    if (open) return true;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    qor::clear_sound_tables();
    qor::InitSound();
    if (!qor::audio_open) return false;
    for (int i = 0; i < CHANNELS; i++) {
        std::string w = wav(i);
        codes[i] = qor::LoadSound(reinterpret_cast<const uint8_t*>(w.data()), w.size(), 1);
        if (codes[i] < 0) return false;
    }
    Mix_SetPostMix(count_mix, nullptr);
    open = true;
    return true;
}

void BM_Mix(benchmark::State& state) {
    if (!open_mixer()) {
        state.SkipWithError("no audio");
        return;
    }
    const int kind = int(state.range(0));
    for (int i = 0; i < CHANNELS && kind > 0; i++) {
        if (kind == 1)
            Mix_PlayChannel(-1, qor::sonido[codes[i]].chunk, -1);
        else
            qor::PlaySound(codes[i], 256, FREQS[i]);
    }
    const uint64_t per_iteration = uint64_t(BYTES_PER_SECOND);  // one second of audio
    double cpu_total = 0, bytes_total = 0;
    for (auto _ : state) {
        const uint64_t b0 = mixed_bytes.load(std::memory_order_acquire);
        const int64_t c0 = audio_cpu_ns.load(std::memory_order_relaxed);
        uint64_t b1;
        while ((b1 = mixed_bytes.load(std::memory_order_acquire)) < b0 + per_iteration)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const int64_t c1 = audio_cpu_ns.load(std::memory_order_relaxed);
        // CPU seconds per second of audio.
        const double cpu = double(c1 - c0) * 1e-9 * BYTES_PER_SECOND / double(b1 - b0);
        state.SetIterationTime(cpu);
        cpu_total += double(c1 - c0);
        bytes_total += double(b1 - b0);
    }
    Mix_HaltChannel(-1);
    state.counters["ns_per_sample"] = cpu_total / (bytes_total / 4);
    static const char* labels[] = {"driver alone", "8 channels, SDL_mixer only", "8 channels through the pitch effect"};
    state.SetLabel(labels[kind]);
}
BENCHMARK(BM_Mix)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The effect alone: one block of 2048 values from a long sound.
void BM_Effect(benchmark::State& state) {
    std::vector<int16_t> values(1 << 20);
    for (size_t i = 0; i < values.size(); i++) values[i] = int16_t(i * 31);
    Mix_Chunk chunk{};
    chunk.abuf = reinterpret_cast<Uint8*>(values.data());
    chunk.alen = Uint32(values.size() * 2);
    qor::sonido[100] = qor::SoundSlot{1, &chunk, 1};
    qor::ChannelRecord& r = qor::channels[40];
    r.freq = int32_t(state.range(0));
    r.sound_code = 100;
    r.pos = 0;
    r.ending = false;
    std::vector<int16_t> block(2048);
    for (auto _ : state) {
        qor::freqEffect(40, block.data(), 4096, nullptr);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2048);
    qor::sonido[100] = qor::SoundSlot{0, nullptr, 0};
}
BENCHMARK(BM_Effect)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
