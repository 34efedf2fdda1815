// The run-time's sequencer: the music device over the synthesiser. Time on
// it is counted in the time tick's nominal 55 ms while it plays, so that
// positions and the end follow the run's own clock (virtual in headless
// runs) whether or not anything renders; the synthesiser renders the music
// into the sound mix as the mixer asks for it. The length and every
// position come from the file's tempo map, not from the synthesiser.
#pragma once

#include "audio/music_device.h"
#include "platform/synthesiser.h"

namespace audio {

extern const MusicDevice kMusicSequencer;

// One tick of the sequencer's time: true when the playing music has just
// reached its end (then the sequencer stands there).
bool music_sequencer_advance();

// Uses this synthesiser instead of choosing one at the first music (tests).
void music_sequencer_set_synth(const platform::SynthBackend* synth);

}  // namespace audio
