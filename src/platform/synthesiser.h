// The General MIDI synthesiser that music plays through: it holds one
// standard MIDI file, plays it from a tick and renders what it plays into
// the caller's buffers, so that music goes out with the sounds through the
// run-time's one output. There is no audio device and no thread of its own:
// time passes for it only as it renders.
#pragma once

#include <cstdint>

namespace platform {

// Frames a second that the synthesiser renders.
constexpr int32_t kSynthRate = 22050;

struct SynthBackend {
  const char* name;
  // Starts the synthesiser with a SoundFont (a path); true when ready.
  bool (*open)(const char* soundfont);
  // Takes a MIDI file (copying it), stopped at its start; it replaces the
  // one held. A file the synthesiser cannot read plays as silence.
  void (*load)(const uint8_t* data, int64_t size);
  // Drops the file and every sounding note.
  void (*unload)();
  // Moves the stopped file to a tick.
  void (*seek)(int64_t tick);
  void (*play)();
  // Holds the file where it is and silences every note at once.
  void (*stop)();
  // Renders `frames` interleaved stereo 16-bit frames into out; false, with
  // out untouched, when it renders nothing at all.
  bool (*render)(int16_t* out, int32_t frames);
};

// FluidSynth (the module vorlin-synth); null without the module.
const SynthBackend* synth_fluidsynth();

// Chooses the synthesiser (the caller does so once per run): FluidSynth
// with the SoundFont, else a silent one. soundfont is null when none was found; then, or when
// it cannot be loaded, the silent synthesiser is taken with one line on
// standard error saying why.
const SynthBackend& synth_choose(const char* soundfont);

}  // namespace platform
