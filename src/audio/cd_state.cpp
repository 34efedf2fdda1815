/*
 * Keeps a cached picture of the CD in g_cd_state and turns commands into device calls. Each
 * command first goes through cd_refresh(), which opens the device when needed and asks it only
 * when the countdown has run out; most then set the countdown to 0 so that the next refresh sees
 * their effect. Between queries cd_tick() moves the cached positions on, and it closes a device
 * left idle. cd_set_device() has to come before all of this.
 */
#include "audio/cd_state.h"

namespace audio {

CdState g_cd_state;

namespace {

const CdDevice* g_device = nullptr;

constexpr int32_t kTickMs = 55;
// Drives that report the next track early keep counting in the old one:
// the report is believed only when the time it gives is this small, or no
// later than this before the old position, or this far before the old
// track's end.
constexpr int32_t kEarlyTrackMinMs = 5000;
constexpr int32_t kEarlyTrackBackMs = 4000;
constexpr int32_t kEarlyTrackEndMs = 10000;

int32_t at_most(int32_t value, int32_t limit) { return value < limit ? value : limit; }
int32_t at_least(int32_t value, int32_t limit) { return value > limit ? value : limit; }

void load_defaults() {
  CdState& cd = g_cd_state;
  cd.disc_start = kCdDefaultStart;
  cd.disc_length = kCdDefaultLength;
  cd.tracks = 1;
  cd.current_track = 1;
  cd.track_length = kCdDefaultLength;
}

// After a failed open the drive is left alone for 54 ticks, about 3 seconds, so that repeated
// queries do not each try it again.
bool open_device() {
  CdState& cd = g_cd_state;
  if (cd.device_open) return true;
  if (cd.open_retry > 0) return false;
  if (!g_device->open()) {
    cd.open_retry = kCdOpenRetryTicks;
    return false;
  }
  cd.device_open = true;
  return true;
}

// The first read of a disc: where it starts, its length and tracks; the
// current track is left at 0 so that its length is asked below.
void read_disc() {
  CdState& cd = g_cd_state;
  int32_t value;
  if (g_device->start_ms(value) && value > 0) {
    value = at_most(value, kCdLongest);
    // The position was taken against the default start and is shifted to the real one: 5000 ms on
    // the disc gave 3000 with a start of 2000, and a real start of 2500 makes it 2500.
    cd.position = at_least(cd.position + (cd.disc_start - value), 0);
    cd.disc_start = value;
  }
  if (g_device->length_ms(value) && value > 0) cd.disc_length = at_most(value, kCdLongest);
  if (g_device->track_count(value) && value > 0) cd.tracks = at_most(value, kCdMostTracks);
  cd.current_track = 0;
  cd.disc_read = true;
}

// Adding 37, half of 75, rounds to the nearest millisecond: 2 frames give 27.
int32_t tmsf_ms(uint32_t tmsf) {
  return static_cast<int32_t>((cd_tmsf_frames(tmsf) * 1000 + 37) / kCdFramesPerSecond +
                              cd_tmsf_seconds(tmsf) * 1000 + cd_tmsf_minutes(tmsf) * 60000);
}

// Track numbers wrap around the disc's tracks.
int32_t wrapped_track(int32_t track) {
  int32_t t = g_cd_state.tracks;
  if (t <= 0) return track;
  // With 10 tracks, 11 becomes 1 and 0 becomes 10. The 64 bits keep the subtraction from
  // overflowing at the lowest int32_t.
  int64_t n = (static_cast<int64_t>(track) - 1) % t;
  return static_cast<int32_t>(n < 0 ? n + t + 1 : n + 1);
}

}  // namespace

void cd_set_device(const CdDevice* device) { g_device = device; }

bool cd_refresh() {
  CdState& cd = g_cd_state;
  if (cd.status_countdown > 0) return true;
  // Kept for the early-track test below, as the fields are cleared or overwritten before it.
  const int32_t old_track_position = cd.track_position;
  const int32_t old_track_length = cd.track_length;
  if (!cd.disc_read) load_defaults();
  cd.position = 0;
  cd.track_position = 0;
  cd.playing = false;
  cd.paused = false;
  if (!open_device()) return false;
  cd.status_countdown = kCdStatusTicks;

  int32_t ms;
  if (g_device->position_ms(ms)) cd.position = at_least(ms - cd.disc_start, 0);
  switch (g_device->mode()) {
    case CdMode::not_ready:
    case CdMode::door_open:
      load_defaults();
      cd.position = 0;
      cd.disc_read = false;
      return false;
    case CdMode::playing:
      cd.playing = true;
      break;
    case CdMode::paused:
      cd.paused = true;
      break;
    case CdMode::stopped:
      // A seek leaves the run-time's player stopped, so a paused CD moved to 30000 ms still counts
      // as paused and can be resumed.
      cd.paused = cd.position > kCdPausedBeyondMs;
      break;
  }
  // Has to follow mode(), which is where the run-time's player reads the table of contents.
  if (!cd.disc_read) read_disc();

  int32_t track = cd.current_track;
  uint32_t tmsf;
  if (g_device->position_tmsf(tmsf)) {
    cd.track_position = at_least(tmsf_ms(tmsf), 0);
    track = static_cast<int32_t>(cd_tmsf_track(tmsf));
  }
  if (track == 0 || track > cd.tracks) track = 1;
  // In track 3, at 199900 of 205000 ms, a report of track 4 at 200000 passes all three tests and 3
  // is kept; track 4 at 300 ms is believed. After read_disc() the current track is 0, and track >
  // 1 keeps track 1 out of this.
  if (track == cd.current_track + 1 && track > 1 && cd.track_position > kEarlyTrackMinMs &&
      cd.track_position > old_track_position - kEarlyTrackBackMs &&
      cd.track_position > old_track_length - kEarlyTrackEndMs)
    track = cd.current_track;
  if (track != cd.current_track) {
    cd.current_track = track;
    if (g_device->track_length_ms(track, ms) && ms > 0) cd.track_length = ms;
  }
  // The track length is limited first, because the track position is then limited by it.
  cd.track_length = at_most(cd.track_length, cd.disc_length);
  cd.track_position = at_most(cd.track_position, cd.track_length);
  cd.position = at_most(cd.position, cd.disc_length);
  return true;
}

void cd_play(int32_t track) {
  if (!cd_refresh()) return;
  g_device->play_from_tmsf(cd_tmsf(static_cast<uint32_t>(wrapped_track(track)), 0, 0, 0));
  g_cd_state.status_countdown = 0;
}

void cd_go_to_track(int32_t track) {
  if (!cd_refresh()) return;
  uint32_t start = cd_tmsf(static_cast<uint32_t>(wrapped_track(track)), 0, 0, 0);
  if (g_cd_state.playing)
    g_device->play_from_tmsf(start);
  else
    g_device->seek_tmsf(start);
  g_cd_state.status_countdown = 0;
}

void cd_stop() {
  CdState& cd = g_cd_state;
  if (!cd_refresh()) return;
  if (cd.playing || cd.paused) {
    g_device->stop();
    // Going back to the start keeps the next refresh from taking the stopped drive for a paused
    // one.
    g_device->seek_ms(cd.disc_start);
  }
  cd.status_countdown = 0;
}

void cd_toggle_pause() {
  CdState& cd = g_cd_state;
  if (!cd_refresh()) return;
  if (cd.playing)
    g_device->pause();
  else if (cd.paused)
    g_device->resume();
  cd.status_countdown = 0;
}

void cd_set_pause(bool paused) {
  if (cd_refresh() && paused != g_cd_state.paused) cd_toggle_pause();
}

void cd_go_to_position(int32_t ms) {
  CdState& cd = g_cd_state;
  if (!cd_refresh()) return;
  int32_t length = cd.disc_length;
  int64_t m = ms;
  // On a disc of 200000 ms, 250000 wraps to 50000 and -10000 to 190000. The disc start is added
  // because the device counts from the very start of the disc.
  if (length > 0) {
    m %= length;
    if (m < 0) m += length;
  }
  int32_t target = static_cast<int32_t>(m + cd.disc_start);
  if (cd.playing)
    g_device->play_from_ms(target);
  else
    g_device->seek_ms(target);
  cd.status_countdown = 0;
}

void cd_go_to_track_position(int32_t ms) {
  CdState& cd = g_cd_state;
  if (!cd_refresh()) return;
  // Unlike disc positions, this is held within the track and does not wrap. 61500 ms becomes 1
  // minute, 1 second and 38 frames: 3/40 is 75/1000, and the 20 rounds.
  int32_t m = at_least(at_most(ms, cd.track_length - 1), 0);
  uint32_t target = cd_tmsf(static_cast<uint32_t>(cd.current_track),
                            static_cast<uint32_t>(m / 60000), static_cast<uint32_t>(m / 1000 % 60),
                            static_cast<uint32_t>((m % 1000 * 3 + 20) / 40));
  if (cd.playing)
    g_device->play_from_tmsf(target);
  else
    g_device->seek_tmsf(target);
  cd.status_countdown = 0;
}

void cd_toggle_door() {
  cd_refresh();
  cd_set_door(g_cd_state.disc_read);
}

void cd_set_door(bool open) {
  // The result is ignored because an open door makes it false, and the door must still close; only
  // the device has to be open.
  cd_refresh();
  if (open_device()) g_device->door(open);
}

void cd_tick() {
  CdState& cd = g_cd_state;
  if (cd.open_retry >= 0) --cd.open_retry;
  // Counted on below 0 to the idle close, and no further.
  if (cd.status_countdown > kCdIdleClose && --cd.status_countdown == kCdIdleClose) {
    if (cd.device_open) g_device->close();
    cd.device_open = false;
    cd.disc_read = false;
  }
  if (cd.device_open && cd.playing && cd.status_countdown > 1) {
    // Only the times move here; the track number waits for the next query, so the track position
    // stops at the track's length.
    cd.position = at_most(cd.position + kTickMs, cd.disc_length);
    cd.track_position = at_most(cd.track_position + kTickMs, cd.track_length);
  }
}

}  // namespace audio
