// Where music and CD audio come from on this machine: the SoundFont of the
// synthesiser and the CD (a drive or a folder of ripped tracks), each from
// an environment variable or a line before the first section of the
// settings files (docs/settings.md).
#pragma once

#include <cstdint>

namespace audio {

// The setting `key`: the environment variable when it is set and not empty,
// else the first non-empty `key=` line before the first section of the
// user's settings file, then of the system file at system_config. Copies it
// into out (room bytes) and returns true; false when none gives one or it
// does not fit.
bool audio_setting(const char* variable, const char* key, const char* system_config, char* out,
                   int32_t room);

// The SoundFont for the synthesiser: VORLIN_SOUNDFONT or SoundFont=, else
// the first of Debian's General MIDI SoundFonts that can be read. Null when
// there is none.
const char* soundfont_path(const char* system_config, char* out, int32_t room);

// The CD: VORLIN_CD or CD= (a drive's device, or a folder of tracks); null
// when neither is set, for the first drive there is.
const char* cd_setting(const char* system_config, char* out, int32_t room);

}  // namespace audio
