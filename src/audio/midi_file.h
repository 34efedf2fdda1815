// Standard MIDI files as the music player needs them: the length and tempo
// map that turn ticks into milliseconds and back, and a clean copy of the
// file for the synthesiser.
//
// Files are read leniently, as sequencers do: a track that is cut short or
// turns malformed ends at its last complete event, chunks of other kinds are
// skipped, tempo changes may come from any track. Only a file without a
// readable header is refused.
#pragma once

#include <cstdint>

namespace audio {

// From `tick` on, each tick lasts `ms_per_tick`; `ms` is the time at `tick`.
struct MidiTempo {
  int64_t tick;
  double ms;
  double ms_per_tick;
};

struct MidiTiming {
  MidiTempo* tempos = nullptr;  // in tick order, the first at tick 0
  int32_t tempo_count = 0;
  int64_t end_tick = 0;  // tick of the last event of any track
  double length_ms = 0;  // time of end_tick
};

// Reads the timing of a standard MIDI file. False, with timing empty, when
// the bytes do not start with a valid header (or have a division of 0).
bool midi_timing_read(const uint8_t* data, int64_t size, MidiTiming& timing);
void midi_timing_release(MidiTiming& timing);

// Milliseconds at a tick, and the first tick at or after a time (ticks
// beyond the last event count on at the last tempo).
double midi_ms_at_tick(const MidiTiming& timing, int64_t tick);
int64_t midi_tick_at_ms(const MidiTiming& timing, double ms);

// The file rewritten for a synthesiser that refuses what sequencers
// forgive: one track (format 0) with every track's events merged in time
// order (ties in track order), each with its own status byte; only channel
// messages, system-exclusive messages, tempo changes (at least 1 us a
// quarter) and the end of the track, which comes at the last event's tick.
// A time-code division becomes ticks per quarter at one fixed tempo, so
// ticks keep their times. Events keep their ticks, so midi_tick_at_ms of
// the original file holds for the copy. False for what midi_timing_read
// refuses. The copy comes from the run-time's allocator.
bool midi_playable_copy(const uint8_t* data, int64_t size, uint8_t*& copy, int64_t& copy_size);

}  // namespace audio
