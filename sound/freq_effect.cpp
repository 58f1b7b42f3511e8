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
    float step;
    if (freq > 1024) {
        rec.freq.compare_exchange_strong(freq, 1024, std::memory_order_relaxed);
        step = 4.0f;
    } else if (freq < 0) {
        rec.freq.compare_exchange_strong(freq, 0, std::memory_order_relaxed);
        step = 0.0f;
    } else {
        step = float(freq) * 0.00390625f;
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

    // The read index is bounded by an integer test: pos + trunc(u) < count
    // holds exactly when pos + u < count, for every position, where a
    // single-precision sum loses units beyond 2^24 and would read past
    // the sample.
    float u = 0.0f;
    int i = 0;
    while (i < n) {
        int64_t at = pos + int64_t(u);
        if (at >= count) break;
        out[i++] = source[at];
        u += step;
    }
    pos += int64_t(u);  // the fraction is dropped at every block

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
