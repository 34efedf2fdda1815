#include "audio/music_sequencer.h"

#include <cmath>

#include "audio/audio_settings.h"
#include "audio/midi_file.h"
#include "audio/mix_source.h"
#include "core/memory.h"
#include "engine/run_loop.h"
#include "system/language_setting.h"

using namespace sys;

namespace audio {

static_assert(platform::kSynthRate == kMixRate, "the synthesiser renders at the mix rate");

namespace {

struct Sequencer {
  const platform::SynthBackend* synth = nullptr;  // chosen at the first music
  MidiTiming timing;
  int32_t length_ms = 0;
  bool loop = false;
  double clock_ms = 0;
  bool running = false;   // time passes
  bool sounding = false;  // the synthesiser renders (also after the end, while notes ring out)
  // The mix asks ahead of the clock: the time in the music of the next
  // frame the synthesiser renders, and whether a looping music has been
  // started again at its end ahead of the clock.
  double render_ms = 0;
  bool wrapped = false;
};

Sequencer g_sequencer;

// The SoundFont is looked for, and loaded, when the first music opens.
const platform::SynthBackend& synth() {
  Sequencer& s = g_sequencer;
  if (s.synth == nullptr) {
    char path[4096];
    s.synth = &platform::synth_choose(soundfont_path(kSystemConfigFile, path, sizeof path));
  }
  return *s.synth;
}

// Renders what the synthesiser plays; a looping music that reaches its end
// in the buffer goes on from its start in the same buffer, once ahead of the
// clock, so that the loop has no gap.
bool produce(int16_t* out, int32_t frames) {
  Sequencer& s = g_sequencer;
  if (!s.sounding) return false;
  int32_t done = 0;
  while (done < frames) {
    int32_t n = frames - done;
    if (s.loop && !s.wrapped) {
      double left = std::ceil((s.length_ms - s.render_ms) * kMixRate / 1000);
      if (left < n) {
        n = left > 0 ? static_cast<int32_t>(left) : 0;
        if (n > 0 && !s.synth->render(out + 2 * done, n)) return false;
        done += n;
        s.synth->seek(0);
        s.synth->play();
        s.render_ms = 0;
        s.wrapped = true;
        continue;
      }
    }
    if (!s.synth->render(out + 2 * done, n)) return false;
    done += n;
    s.render_ms += n * 1000.0 / kMixRate;
  }
  return true;
}

bool open(const uint8_t* data, int32_t size, bool loop) {
  Sequencer& s = g_sequencer;
  if (!midi_timing_read(data, size, s.timing)) return false;
  // To the nearest millisecond; the music state limits it to a day.
  double length = std::nearbyint(s.timing.length_ms);
  s.length_ms = length < INT32_MAX ? static_cast<int32_t>(length) : INT32_MAX;
  uint8_t* copy;
  int64_t copy_size;
  midi_playable_copy(data, size, copy, copy_size);
  synth().load(copy, copy_size);
  core::mem_free(copy);
  s.loop = loop;
  s.clock_ms = s.render_ms = 0;
  s.wrapped = false;
  s.running = s.sounding = false;
  mix_source_set(MixSource::music, produce);
  return true;
}

int32_t length() { return g_sequencer.length_ms; }

bool position(int32_t& ms) {
  ms = static_cast<int32_t>(g_sequencer.clock_ms);
  return true;
}

void seek(int32_t ms) {
  Sequencer& s = g_sequencer;
  s.clock_ms = ms < s.length_ms ? ms : s.length_ms;
  // The synthesiser is at the start already, and ahead of it.
  bool started_again = s.wrapped && ms == 0;
  s.wrapped = false;
  if (started_again) return;
  s.render_ms = s.clock_ms;
  s.synth->seek(midi_tick_at_ms(s.timing, s.clock_ms));
}

bool play() {
  Sequencer& s = g_sequencer;
  s.running = s.sounding = true;
  s.synth->play();
  mix_source_started();
  return true;
}

void pause() {
  Sequencer& s = g_sequencer;
  s.running = s.sounding = false;
  s.synth->stop();
}

void close() {
  Sequencer& s = g_sequencer;
  s.running = s.sounding = false;
  mix_source_set(MixSource::music, nullptr);
  s.synth->unload();
  midi_timing_release(s.timing);
}

}  // namespace

const MusicDevice kMusicSequencer = {open, length, position, seek, play, pause, close};

void music_sequencer_set_synth(const platform::SynthBackend* synth) { g_sequencer.synth = synth; }

bool music_sequencer_advance() {
  Sequencer& s = g_sequencer;
  if (!s.running) return false;
  s.clock_ms += engine::kTimerPeriodMs;
  if (s.clock_ms < s.length_ms) return false;
  s.clock_ms = s.length_ms;
  s.running = false;
  return true;
}

}  // namespace audio
