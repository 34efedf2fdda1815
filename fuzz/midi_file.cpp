// Fuzzes the reading of standard MIDI files: whatever the bytes, the timing
// and the synthesiser's copy must stay inside the data; the copy must read
// back with the same last tick and length, in one track, and turning times
// back into ticks must give the first tick at or after each time.
#include "audio/midi_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/memory.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto n = static_cast<int64_t>(size);
  audio::MidiTiming timing;
  bool read = audio::midi_timing_read(data, n, timing);
  uint8_t* copy;
  int64_t copy_size;
  check(audio::midi_playable_copy(data, n, copy, copy_size) == read);
  if (!read) return 0;
  check(timing.tempo_count >= 1 && timing.tempos[0].tick == 0);
  check(std::isfinite(timing.length_ms) && timing.length_ms >= 0);

  audio::MidiTiming again;
  check(audio::midi_timing_read(copy, copy_size, again));
  check(again.end_tick == timing.end_tick);
  check(std::fabs(again.length_ms - timing.length_ms) <= 1e-6 * timing.length_ms + 1e-6);
  check(copy[10] == 0 && copy[11] == 1);  // one track

  for (int32_t i = 0; i < timing.tempo_count; ++i) {
    const audio::MidiTempo& t = timing.tempos[i];
    check(t.ms_per_tick > 0 && (i == 0 || t.tick > timing.tempos[i - 1].tick));
    // Half a tick in, where doubles can tell that time from the tick's own.
    double half = t.ms + t.ms_per_tick / 2;
    if (half > t.ms && half < t.ms + t.ms_per_tick)
      check(audio::midi_tick_at_ms(timing, half) == t.tick + 1);
  }
  audio::midi_timing_release(again);
  audio::midi_timing_release(timing);
  core::mem_free(copy);
  return 0;
}
