/*
 * Finds the SoundFont and the CD setting by trying an environment variable, the user's
 * configuration file and then the system's. Results go into the caller's buffer, and the returned
 * pointer is that buffer or null. Only the SoundFont falls back to installed files.
 */
#include "audio/audio_settings.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/ini_file.h"
#include "system/language_setting.h"

using namespace sys;

namespace audio {

namespace {

bool copy(const char* value, char* out, int32_t room) {
  int written = std::snprintf(out, static_cast<size_t>(room), "%s", value);
  // snprintf returns the full length wanted: with room 8, seven characters fit, while eight return
  // 8 and fail, leaving out cut short.
  return written > 0 && written < room;
}

bool setting_in_file(const char* path, const char* key, char* out, int32_t room) {
  int32_t length =
      sys::ini_read(path, "", 0, key, static_cast<int32_t>(std::strlen(key)), out, room);
  return length > 0 && length < room;
}

// Debian's General MIDI SoundFonts, the alternative that points to the
// preferred one first.
constexpr const char* kDebianSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

}  // namespace

bool audio_setting(const char* variable, const char* key, const char* system_config, char* out,
                   int32_t room) {
  const char* value = std::getenv(variable);
  // An empty variable counts as unset; one too long fails at once, without trying the files.
  if (value && *value) return copy(value, out, room);
  char path[4096];
  if (user_config_file(path, sizeof path) && setting_in_file(path, key, out, room)) return true;
  return setting_in_file(system_config, key, out, room);
}

const char* soundfont_path(const char* system_config, char* out, int32_t room) {
  if (audio_setting("VORLIN_SOUNDFONT", "SoundFont", system_config, out, room)) return out;
  // Only these fallbacks are tested for read access; a configured path is returned untested.
  for (const char* path : kDebianSoundFonts)
    if (access(path, R_OK) == 0 && copy(path, out, room)) return out;
  return nullptr;
}

const char* cd_setting(const char* system_config, char* out, int32_t room) {
  return audio_setting("VORLIN_CD", "CD", system_config, out, room) ? out : nullptr;
}

}  // namespace audio
