// Music: one standard MIDI file at a time on the sequencer device, with the
// position, pause and loop state that programs see, the end of the music
// (looping or closing), and a retry after a failed start. The time tick
// watches the position; a music whose end notification never comes is ended
// by the stall check.
#pragma once

#include <cstdint>

#include "audio/music.h"
#include "audio/music_device.h"

namespace audio {

// Length while nothing is open, and the longest a music may be: one day.
constexpr int32_t kMusicNoLength = 86400000;
// Ticks a playing music may stand still at its end before it is ended.
constexpr int32_t kMusicStallTicks = 72;
// Ticks after a failed start during which starts are ignored, after which a
// held start is tried again.
constexpr int32_t kMusicRetryTicks = 90;
// A position this close to the length counts as the end.
constexpr int32_t kMusicEndMarginMs = 20;

struct MusicState {
  bool open = false;    // a music is loaded on the device
  bool paused = false;  // playing is held; survives music_play
  bool loop = false;    // the loaded music repeats
  bool end_flag = false;
  int32_t length_ms = kMusicNoLength;
  int32_t position_ms = 0;  // kept while nothing is open
  int32_t stall_counter = kMusicStallTicks;
  int32_t retry_countdown = -1;  // -1 idle
};

extern MusicState g_music_state;

// The device the music plays on (the run-time's sequencer, or a test's).
void music_set_device(const MusicDevice* device);

// music_play (loop false) and music_loop (loop true): closes the open music
// and loads this one; plays it unless paused, from a position set while
// nothing was open. Ignored while the retry countdown runs.
void music_start(values::Music music, bool loop);

// Closes the open music; the paused flag stays.
void music_close();

void music_toggle_pause();

// music_pause with a value: with a music open the retry countdown is
// cleared; toggles when the value differs from the paused flag.
void music_set_pause(bool paused);

// Moves to a position in milliseconds, limited to the length.
void music_seek(int32_t ms);

// Called by the device when it has played to the end (the end
// notification); acted upon by the next tick.
void music_notify_end();

// The music's share of the time tick.
void music_tick();

}  // namespace audio
