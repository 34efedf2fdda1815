// CD audio: what programs know of the disc and its playing. Status queries
// are costly, so their answers are kept for 18 ticks and, while the CD
// plays, moved on by the nominal tick between queries; a device nobody has
// used for 48 ticks is closed so that other programs can have the drive.
#pragma once

#include <cstdint>

#include "audio/cd_device.h"

namespace audio {

constexpr int32_t kCdStatusTicks = 18;
constexpr int32_t kCdOpenRetryTicks = 54;
// The status countdown at which an idle device is closed: 48 ticks after
// the last refresh.
constexpr int32_t kCdIdleClose = kCdStatusTicks - 48;
// What a disc that has not been read is taken to be.
constexpr int32_t kCdDefaultStart = 2000;
constexpr int32_t kCdDefaultLength = 3600000;
constexpr int32_t kCdLongest = 86400000;
constexpr int32_t kCdMostTracks = 999;
// A stopped drive this far into the disc counts as paused.
constexpr int32_t kCdPausedBeyondMs = 800;

struct CdState {
  bool device_open = false;
  int32_t open_retry = -1;       // ticks before opening is tried again
  int32_t status_countdown = 0;  // ticks the cached status stays valid
  bool disc_read = false;
  int32_t disc_start = kCdDefaultStart;  // ms
  int32_t disc_length = kCdDefaultLength;
  int32_t tracks = 1;
  int32_t current_track = 1;
  int32_t track_length = kCdDefaultLength;
  int32_t position = 0;  // ms from the disc start
  int32_t track_position = 0;
  bool playing = false;
  bool paused = false;  // paused, or stopped beyond 0.8 s
};

extern CdState g_cd_state;

// The device the CD plays on (the run-time's CD player, or a test's).
void cd_set_device(const CdDevice* device);

// Brings the status up to date (or keeps the cached one); false when the CD
// cannot be used: no drive, no disc, door open.
bool cd_refresh();

// The commands. Track numbers outside 1 ... tracks wrap around; times are
// milliseconds.
void cd_play(int32_t track);
void cd_go_to_track(int32_t track);
void cd_stop();
void cd_toggle_pause();
void cd_set_pause(bool paused);
void cd_go_to_position(int32_t ms);
void cd_go_to_track_position(int32_t ms);
// Without a value: open the door if the disc has been read, else close it.
void cd_toggle_door();
void cd_set_door(bool open);

// The CD's share of the time tick.
void cd_tick();

}  // namespace audio
