// The CD drive as the CD state sees it: a device that is opened and closed,
// answers status queries (mode, positions and lengths in milliseconds from
// the start of the disc, or in track/minute/second/frame form) and plays,
// seeks, stops, pauses and resumes, and opens or closes its door. The
// run-time's own CD player (audio/cd_player.h) is the device of a run; tests
// put a fake in its place.
#pragma once

#include <cstdint>

namespace audio {

enum class CdMode : uint8_t { not_ready, door_open, playing, paused, stopped };

// Track/minute/second/frame in one word, the track in the lowest byte; 75
// frames a second.
constexpr uint32_t cd_tmsf(uint32_t track, uint32_t minutes, uint32_t seconds, uint32_t frames) {
  return (track & 0xFF) | (minutes & 0xFF) << 8 | (seconds & 0xFF) << 16 | (frames & 0xFF) << 24;
}
constexpr uint32_t cd_tmsf_track(uint32_t tmsf) { return tmsf & 0xFF; }
constexpr uint32_t cd_tmsf_minutes(uint32_t tmsf) { return tmsf >> 8 & 0xFF; }
constexpr uint32_t cd_tmsf_seconds(uint32_t tmsf) { return tmsf >> 16 & 0xFF; }
constexpr uint32_t cd_tmsf_frames(uint32_t tmsf) { return tmsf >> 24; }

constexpr int32_t kCdFramesPerSecond = 75;

struct CdDevice {
  // False when there is no drive.
  bool (*open)();
  void (*close)();
  CdMode (*mode)();
  // Queries; false when the answer cannot be had. Positions in milliseconds
  // count from the very start of the disc (the first track starts later).
  bool (*position_ms)(int32_t& ms);
  bool (*position_tmsf)(uint32_t& tmsf);
  bool (*start_ms)(int32_t& ms);   // where the first track starts
  bool (*length_ms)(int32_t& ms);  // of the disc from its first track on
  bool (*track_count)(int32_t& tracks);
  bool (*track_length_ms)(int32_t track, int32_t& ms);
  // Playing from a position goes on to the end of the disc.
  void (*play_from_ms)(int32_t ms);
  void (*play_from_tmsf)(uint32_t tmsf);
  void (*seek_ms)(int32_t ms);
  void (*seek_tmsf)(uint32_t tmsf);
  void (*resume)();
  void (*pause)();
  void (*stop)();
  void (*door)(bool open);
};

}  // namespace audio
