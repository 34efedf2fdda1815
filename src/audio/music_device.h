// The sequencer that music plays on, as the music state sees it: a device
// that opens one standard MIDI file, reports its length and position in
// milliseconds, seeks while stopped, plays from its position and tells when
// it has played to the end. The run-time's own sequencer
// (audio/music_sequencer.h) is the device of a run; tests put a fake in its
// place.
#pragma once

#include <cstdint>

namespace audio {

struct MusicDevice {
  // Opens a MIDI file held in memory, stopped at its start; false when the
  // device refuses it. The device keeps no reference to the bytes. A music
  // that loops may be played on from its start by the device as soon as it
  // has played to the end, ahead of the seek to 0 that follows the end
  // notification, so that a loop has no gap.
  bool (*open)(const uint8_t* data, int32_t size, bool loop);
  // The open file's length in milliseconds.
  int32_t (*length)();
  // The playing position in milliseconds; false when it cannot be read.
  bool (*position)(int32_t& ms);
  // Moves the stopped device to a position in milliseconds.
  void (*seek)(int32_t ms);
  // Plays from the position; when it has played to the end, the device
  // calls music_notify_end() (audio/music_state.h) once. False on failure.
  bool (*play)();
  // Holds playing at the position.
  void (*pause)();
  // Stops and closes the file.
  void (*close)();
};

}  // namespace audio
