/*
 * Hands the device chooser the candidates, a silent fallback, the SoundFont path and a warning
 * text, and returns the back-end it picks. The fallback opens with any path, null included, and
 * its render answers false without touching the buffer.
 */
#include "platform/synthesiser.h"

#include <cstdio>

#include "platform/device.h"

namespace platform {

namespace {

bool silent_open(const char*) { return true; }
void silent_load(const uint8_t*, int64_t) {}
void silent_nothing() {}
void silent_seek(int64_t) {}
bool silent_render(int16_t*, int32_t) { return false; }

constexpr SynthBackend kSilent = {"silent",    silent_open,    silent_load,    silent_nothing,
                                  silent_seek, silent_nothing, silent_nothing, silent_render};

constexpr BackendSource<SynthBackend> kSynthesisers[] = {synth_fluidsynth};

}  // namespace

const SynthBackend& synth_choose(const char* soundfont) {
  // Written before the choice, whether needed or not; snprintf cuts a long path to fit, terminator
  // included.
  char missing[512];
  if (soundfont == nullptr)
    std::snprintf(missing, sizeof missing,
                  "no SoundFont found (VORLIN_SOUNDFONT, SoundFont= in vorlin.conf, "
                  "/usr/share/sounds/sf2); music plays silently");
  else
    std::snprintf(missing, sizeof missing, "%s is not a SoundFont that loads; music plays silently",
                  soundfont);
  return device_choose_renderer<SynthBackend>(kSynthesisers, kSilent, missing, soundfont);
}

}  // namespace platform
