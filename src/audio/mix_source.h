// Producers that add their samples to the sound mix besides the 32 channels:
// music from the synthesiser and CD audio. Music and sounds share one output
// and one --audio-out stream.
#pragma once

#include <cstdint>

namespace audio {

// Rate of the mix buffers: 22,050 frames a second, interleaved stereo, 16-bit.
constexpr int32_t kMixRate = 22050;

enum class MixSource : uint8_t { music, cd, count };

// Fills `frames` stereo frames (2 * frames samples) into `out` for the mix
// buffer being produced; returns false, leaving `out` as it is, when it has
// nothing to add this time. The mixer adds what a producer gives to the sum
// of its channels, with the same clipping.
using MixProducer = bool (*)(int16_t* out, int32_t frames);

// Installs (or, with null, removes) the producer of one source.
void mix_source_set(MixSource source, MixProducer producer);

// A source that starts playing calls this, so that the output is opened and
// fed on the ticks even when no sound plays; the feeder keeps the output open
// while any producer returns true and closes it, as for sounds, when none does.
void mix_source_started();

}  // namespace audio
