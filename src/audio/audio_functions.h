// The music and CD commands and functions of programs, with their shares of
// the time tick and of the run's end.
#pragma once

namespace audio {

void register_music_translations();
void register_cd_translations();

// The run's sequencer and CD player, and their steps of the time tick and of
// the run's end.
void register_music_hooks();
void register_cd_hooks();

}  // namespace audio
