// The synthesiser through FluidSynth (the module vorlin-synth).
#include <fluidsynth.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "platform/quiet_stderr.h"
#include "platform/synthesiser.h"

namespace platform {

namespace {

// The synthesiser's gain: with TimGM6mb a full band (drums with a crash,
// bass, a chord of strings, two piano notes) peaks at 0.84 of full scale,
// about the 0.8 at which the sounds play, while a lone piano note peaks at
// a twentieth. FluidSynth's own 0.2 leaves music well below the sounds.
// Its reverb (0.9) would wash over music that plays beside dry sounds.
constexpr double kGain = 0.35;
constexpr double kReverbLevel = 0.5;

// Frames FluidSynth renders at a time.
constexpr int kFluidBlock = 64;

struct Fluid {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  std::vector<uint8_t> file;  // the MIDI file, for a new player at each seek
};

Fluid g_fluid;

void drop_player() {
  Fluid& f = g_fluid;
  if (f.player == nullptr) return;
  fluid_player_stop(f.player);
  delete_fluid_player(f.player);
  f.player = nullptr;
  // Every voice stops within the next block rendered; the reset after it
  // empties the reverb and chorus, whose tails would sound on after a move.
  // A new player sends the file's settings again.
  fluid_synth_all_sounds_off(f.synth, -1);
  int16_t block[2 * kFluidBlock];
  fluid_synth_write_s16(f.synth, kFluidBlock, block, 0, 2, block, 1, 2);
  fluid_synth_system_reset(f.synth);
}

// A fresh player over the file at a tick: FluidSynth's player cannot be
// started again once it has played to its end, and a seek before the first
// play is the one it does at once.
void player_at(int64_t tick) {
  Fluid& f = g_fluid;
  drop_player();
  if (f.file.empty()) return;
  f.player = new_fluid_player(f.synth);
  if (f.player == nullptr) return;
  fluid_player_add_mem(f.player, f.file.data(), f.file.size());
  if (tick > 0) fluid_player_seek(f.player, tick < INT_MAX ? static_cast<int>(tick) : INT_MAX);
}

void release() {
  Fluid& f = g_fluid;
  drop_player();
  if (f.synth) delete_fluid_synth(f.synth);
  if (f.settings) delete_fluid_settings(f.settings);
  f = {};
}

bool fluid_open(const char* soundfont) {
  if (soundfont == nullptr) return false;
  // FluidSynth logs to standard error, which belongs to the program.
  for (int level = 0; level < LAST_LOG_LEVEL; ++level)
    fluid_set_log_function(level, nullptr, nullptr);
  release();
  Fluid& f = g_fluid;
  f.settings = new_fluid_settings();
  if (f.settings == nullptr) return false;
  fluid_settings_setnum(f.settings, "synth.sample-rate", kSynthRate);
  fluid_settings_setnum(f.settings, "synth.gain", kGain);
  fluid_settings_setnum(f.settings, "synth.reverb.level", kReverbLevel);
  f.synth = new_fluid_synth(f.settings);
  // FluidSynth's SoundFont loaders report some broken files through GLib,
  // straight to standard error.
  int loaded = FLUID_FAILED;
  if (f.synth) {
    QuietStandardError quiet;
    loaded = fluid_synth_sfload(f.synth, soundfont, 1);
  }
  if (loaded == FLUID_FAILED) {
    release();
    return false;
  }
  return true;
}

void fluid_load(const uint8_t* data, int64_t size) {
  g_fluid.file.assign(data, data + size);
  player_at(0);
}

void fluid_unload() {
  drop_player();
  g_fluid.file.clear();
}

void fluid_seek(int64_t tick) { player_at(tick); }

void fluid_play() {
  if (g_fluid.player) fluid_player_play(g_fluid.player);
}

void fluid_stop() {
  Fluid& f = g_fluid;
  if (f.player) fluid_player_stop(f.player);
  fluid_synth_all_sounds_off(f.synth, -1);
}

bool fluid_render(int16_t* out, int32_t frames) {
  fluid_synth_write_s16(g_fluid.synth, frames, out, 0, 2, out, 1, 2);
  return true;
}

constexpr SynthBackend kFluidSynth = {"fluidsynth", fluid_open, fluid_load, fluid_unload,
                                      fluid_seek,   fluid_play, fluid_stop, fluid_render};

}  // namespace

const SynthBackend* synth_fluidsynth() { return &kFluidSynth; }

}  // namespace platform
