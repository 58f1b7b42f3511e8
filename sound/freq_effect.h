// The pitch effect: resamples a channel's sound at its record's frequency.
//
// It runs on SDL's audio thread, under SDL's audio lock, for every piece
// of a block that SDL_mixer mixes for the channel. It reads the channel's
// record and the sound's sample, clamps `freq` and advances `pos`. The
// main thread writes `freq` and `volume` at any time (atomic words);
// everything else the effect reads changes only under the audio lock.
#pragma once

namespace qor {

// SDL_mixer's effect signature: `stream` holds `len` bytes of signed
// 16-bit values that the effect overwrites.
void freqEffect(int channel, void* stream, int len, void* user);

}  // namespace qor
