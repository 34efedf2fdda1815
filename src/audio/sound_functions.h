// The sound functions of programs: the empty sound, the conversions,
// resampling, joining and tones, and the numbers and flags of a sound's
// format.
#pragma once

namespace audio {

void register_sound_translations();

}  // namespace audio
