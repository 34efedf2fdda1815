/*
 * Plays a CD in software behind the CdDevice table. mode() fetches the table of contents, on which
 * the queries and moves depend; move_to() sets the position and starts or stops play. Two things
 * then advance on their own: cd_player_advance() moves the position by a tick, and the mixer pulls
 * audio through produce(), which keeps its own frame counter. Both work on g_player, and either
 * can end play. The back-end is released once the device is closed and nothing plays.
 */
#include "audio/cd_player.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_settings.h"
#include "audio/mix_source.h"
#include "engine/run_loop.h"
#include "system/language_setting.h"

using namespace platform;
using namespace sys;

namespace audio {

// Sector offsets and times in mix frames are added and compared without conversion, so the two
// rates have to be equal.
static_assert(platform::kCdRate == kMixRate, "CD audio is read at the mix rate");

namespace {

using platform::kCdFramesPerSector;

enum class PlayState : uint8_t { stopped, playing, paused };

// The table of contents holds one start more than there are tracks: start[tracks] is the end of
// the last one.
struct Player {
  const platform::CdBackend* backend = nullptr;
  platform::CdToc toc;  // no tracks: no disc
  PlayState state = PlayState::stopped;
  bool device_open = false;
  double position = 0;   // frames from the start of the disc
  int64_t rendered = 0;  // the next frame the mix gets
};

Player g_player;

// At 44100 frames a second a tick of 55 ms is 2425.5 frames, which is why the position is a
// double: whole frames would lose time at each tick.
constexpr double kTickFrames = double(kMixRate) * engine::kTimerPeriodMs / 1000;

bool produce(int16_t* out, int32_t frames);

// The choice is made once, at the first use, and kept until cd_player_set_backend() resets the
// player.
const platform::CdBackend& backend() {
  Player& p = g_player;
  if (p.backend == nullptr) {
    char where[4096];
    p.backend = &platform::cd_choose(cd_setting(kSystemConfigFile, where, sizeof where));
  }
  return *p.backend;
}

int64_t sector_frames(int32_t sector) { return int64_t(sector) * kCdFramesPerSector; }
int64_t disc_end() { return sector_frames(g_player.toc.start[g_player.toc.tracks]); }
// Widened before multiplying, as a long disc in sectors times 1000 does not fit 32 bits. 150
// sectors give 2000 ms.
int32_t sector_ms(int32_t sectors) {
  return static_cast<int32_t>(int64_t(sectors) * 1000 / platform::kCdSectorsPerSecond);
}

bool has_disc() { return g_player.toc.tracks > 0; }

// The frame a track/minute/second/frame word names, within the disc; -1
// for a track the disc does not have.
int64_t tmsf_frame(uint32_t tmsf) {
  const platform::CdToc& toc = g_player.toc;
  int32_t track = static_cast<int32_t>(cd_tmsf_track(tmsf));
  if (track < 1 || track > toc.tracks) return -1;
  // Track 2 at 0:10 and 0 frames is 750 sectors after start[1]. A time beyond the track runs on
  // into the next ones, up to the end of the disc.
  int64_t sectors = (int64_t(cd_tmsf_minutes(tmsf)) * 60 + cd_tmsf_seconds(tmsf)) *
                        platform::kCdSectorsPerSecond +
                    cd_tmsf_frames(tmsf);
  return std::min(sector_frames(toc.start[track - 1]) + sectors * kCdFramesPerSector, disc_end());
}

// Needs a disc, so callers check first. A time before the first track is moved up to that track's
// start.
int64_t ms_frame(int32_t ms) {
  int64_t frame = int64_t(ms) * kMixRate / 1000;
  return std::clamp(frame, sector_frames(g_player.toc.start[0]), disc_end());
}

// A closed device may still be playing, so the back-end is let go either at the close or when play
// reaches the end, whichever comes later.
void let_go_when_idle() {
  if (!g_player.device_open && g_player.state != PlayState::playing) backend().release();
}

// A frame of -1 changes nothing. A seek leaves the player stopped at the new place, and playing
// from the very end does not start.
void move_to(int64_t frame, bool play) {
  Player& p = g_player;
  if (frame < 0 || !has_disc()) return;
  p.position = static_cast<double>(frame);
  p.state = PlayState::stopped;
  if (play && frame < disc_end()) {
    p.state = PlayState::playing;
    p.rendered = frame;
    mix_source_started();
  }
}

bool open() {
  Player& p = g_player;
  if (!backend().present) return false;
  mix_source_set(MixSource::cd, produce);
  p.device_open = true;
  return true;
}

void close() {
  g_player.device_open = false;
  let_go_when_idle();
}

// The only place that fills the table of contents. Without a disc the track count goes to 0, which
// makes the position, length and track queries fail.
CdMode mode() {
  Player& p = g_player;
  platform::CdDisc disc = backend().disc(p.toc);
  if (disc != platform::CdDisc::present) {
    p.toc.tracks = 0;
    p.state = PlayState::stopped;
    return disc == platform::CdDisc::door_open ? CdMode::door_open : CdMode::not_ready;
  }
  switch (p.state) {
    case PlayState::playing:
      return CdMode::playing;
    case PlayState::paused:
      return CdMode::paused;
    case PlayState::stopped:
      break;
  }
  return CdMode::stopped;
}

bool position_ms(int32_t& ms) {
  if (!has_disc()) return false;
  ms = static_cast<int32_t>(std::llround(g_player.position * 1000 / kMixRate));
  return true;
}

bool position_tmsf(uint32_t& tmsf) {
  const platform::CdToc& toc = g_player.toc;
  if (!has_disc()) return false;
  int64_t sector = static_cast<int64_t>(g_player.position) / kCdFramesPerSector;
  int32_t track = 0;
  while (track + 1 < toc.tracks && toc.start[track + 1] <= sector) ++track;
  // Before the first track starts the difference is negative and counts as 0. 4885 sectors into a
  // track give 65 seconds and 10 frames, so 1:05 and 10 frames; minutes stop at 255, the most
  // their byte holds.
  int64_t in_track = std::max<int64_t>(sector - toc.start[track], 0);
  int64_t seconds = in_track / platform::kCdSectorsPerSecond;
  tmsf = cd_tmsf(static_cast<uint32_t>(track + 1),
                 static_cast<uint32_t>(std::min<int64_t>(seconds / 60, 255)),
                 static_cast<uint32_t>(seconds % 60),
                 static_cast<uint32_t>(in_track % platform::kCdSectorsPerSecond));
  return true;
}

bool start_ms(int32_t& ms) {
  if (!has_disc()) return false;
  ms = sector_ms(g_player.toc.start[0]);
  return true;
}

bool length_ms(int32_t& ms) {
  const platform::CdToc& toc = g_player.toc;
  if (!has_disc()) return false;
  ms = sector_ms(toc.start[toc.tracks] - toc.start[0]);
  return true;
}

bool track_count(int32_t& tracks) {
  tracks = g_player.toc.tracks;
  return has_disc();
}

bool track_length_ms(int32_t track, int32_t& ms) {
  const platform::CdToc& toc = g_player.toc;
  if (track < 1 || track > toc.tracks) return false;
  ms = sector_ms(toc.start[track] - toc.start[track - 1]);
  return true;
}

void play_from_ms(int32_t ms) {
  if (has_disc()) move_to(ms_frame(ms), true);
}
void play_from_tmsf(uint32_t tmsf) { move_to(tmsf_frame(tmsf), true); }
void seek_ms(int32_t ms) {
  if (has_disc()) move_to(ms_frame(ms), false);
}
void seek_tmsf(uint32_t tmsf) { move_to(tmsf_frame(tmsf), false); }

// Goes on from the position, not from the frame rendered last, so audio the mix took ahead is
// rendered again. Works from stopped too, but not at the end of the disc.
void resume() {
  Player& p = g_player;
  if (p.state != PlayState::playing) move_to(static_cast<int64_t>(p.position), true);
}

void pause() {
  if (g_player.state == PlayState::playing) g_player.state = PlayState::paused;
}

void stop() { g_player.state = PlayState::stopped; }

void door(bool open) {
  Player& p = g_player;
  backend().door(open);
  p.state = PlayState::stopped;
  // Makes the queries fail until mode() has read the disc anew.
  p.toc.tracks = 0;
  p.position = 0;  // a disc put in stands at its start
}

// The mix takes the audio from where the player is; ahead of it, when the
// mix asks ahead, but never behind it, so that sound and positions keep
// together whether or not the mix was fed meanwhile.
bool produce(int16_t* out, int32_t frames) {
  Player& p = g_player;
  if (p.state != PlayState::playing) return false;
  p.rendered = std::max(p.rendered, static_cast<int64_t>(p.position));
  int64_t left = disc_end() - p.rendered;
  int32_t wanted = static_cast<int32_t>(std::min<int64_t>(frames, std::max<int64_t>(left, 0)));
  // The pointer is set here: playing needs a table of contents, and that was read through
  // backend().
  int32_t got = wanted > 0 ? p.backend->read(p.rendered, out, wanted) : 0;
  // Two samples a frame. With 300 frames left and 512 asked for, 300 are read and 212 are silence;
  // play goes on until the position reaches the end as well.
  std::fill(out + 2 * got, out + 2 * frames, int16_t(0));
  // A disc that cannot be read any more stops playing.
  if (got < wanted) p.state = PlayState::stopped;
  p.rendered += frames;
  return true;
}

}  // namespace

// Filled by position, so the order must follow CdDevice: play_from_ms and seek_ms have the same
// signature, and the compiler would not notice them swapped.
const CdDevice kCdPlayer = {open,           close,     mode,        position_ms,     position_tmsf,
                            start_ms,       length_ms, track_count, track_length_ms, play_from_ms,
                            play_from_tmsf, seek_ms,   seek_tmsf,   resume,          pause,
                            stop,           door};

void cd_player_advance() {
  Player& p = g_player;
  if (p.state != PlayState::playing) return;
  p.position += kTickFrames;
  double end = static_cast<double>(disc_end());
  if (p.position < end) return;
  p.position = end;
  p.state = PlayState::stopped;
  let_go_when_idle();
}

// Resets the whole player, so position and disc are forgotten; with null the next use chooses a
// back-end again.
void cd_player_set_backend(const platform::CdBackend* backend) {
  g_player = {};
  g_player.backend = backend;
}

}  // namespace audio
