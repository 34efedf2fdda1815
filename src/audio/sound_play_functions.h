// The commands and functions that play sounds (sound_play, sound_stop,
// sound_pause, sound_position, sound_test) and the sound engine's steps of
// the run loop.
#pragma once

namespace audio {

void register_sound_play_translations();

}  // namespace audio
