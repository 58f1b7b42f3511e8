#include "sound/freq_effect.h"

#include <cstring>

#include "sound/sound_tables.h"

namespace qor {

namespace {

// Ends a channel whose sound is over. Halting it here would make
// SDL_mixer free this effect's own list entry while it is still walking
// the list, so the mixer is asked to end it at its next block instead
// (the effect keeps writing silence until then). Asked once per start:
// asking again would push the end further away each time.
void end_channel(int channel, ChannelRecord& rec) {
    if (rec.ending) return;
    rec.ending = true;
    Mix_ExpireChannel(channel, 1);
}

}  // namespace

void freqEffect(int channel, void* stream, int len, void*) {
    int16_t* out = static_cast<int16_t*>(stream);
    const int n = len / 2;
    if (channel < 0 || channel >= CHANNEL_RECORDS) {
        std::memset(out, 0, size_t(n) * 2);
        return;
    }
    ChannelRecord& rec = channels[channel];

    // Clamp only the value read: the main thread may store a new one
    // meanwhile, and that one must not be overwritten.
    int32_t freq = rec.freq.load(std::memory_order_relaxed);
    if (freq > 1024) {
        rec.freq.compare_exchange_strong(freq, 1024, std::memory_order_relaxed);
        freq = 1024;
    } else if (freq < 0) {
        rec.freq.compare_exchange_strong(freq, 0, std::memory_order_relaxed);
        freq = 0;
    }

    const SoundSlot& slot = sonido[rec.sound_code];
    const Mix_Chunk* chunk = slot.in_use ? slot.chunk : nullptr;
    if (!chunk) {
        std::memset(out, 0, size_t(n) * 2);
        end_channel(channel, rec);
        return;
    }
    const int16_t* source = reinterpret_cast<const int16_t*>(chunk->abuf);
    const int64_t count = chunk->alen / 2;
    int64_t pos = rec.pos;

    // The read offset after i values is i * freq / 256 (the step is
    // freq / 256, and its single-precision sums are exact for every block
    // the mixer hands over), taken in 1/256 units. The values written are
    // those whose offset stays inside the sound: pos + i * freq / 256 <
    // count. Counted in integers, the bound holds for every position,
    // where a single-precision position loses units beyond 2^24 and would
    // read past the sample.
    int64_t m = n;
    if (pos >= count) {
        m = 0;
    } else if (freq > 0) {
        const int64_t fit = ((count - pos) * 256 + freq - 1) / freq;
        if (fit < m) m = fit;
    }
    const int16_t* from = source + pos;
    if (freq == 256) {
        std::memcpy(out, from, size_t(m) * 2);
    } else {
        uint32_t offset = 0;  // in 1/256 of a value
        for (int64_t i = 0; i < m; i++, offset += uint32_t(freq)) out[i] = from[offset >> 8];
    }
    const int i = int(m);
    pos += m * freq >> 8;  // the fraction is dropped at every block

    if (pos >= count) {
        if (slot.loop == 1) {
            pos = 0;
        } else {
            pos = count;
            end_channel(channel, rec);
        }
    }
    rec.pos = int32_t(pos);
    std::memset(out + i, 0, size_t(n - i) * 2);
}

}  // namespace qor
