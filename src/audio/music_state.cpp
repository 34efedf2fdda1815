#include "audio/music_state.h"

using namespace values;

namespace audio {

MusicState g_music_state;

namespace {

const MusicDevice* g_device = nullptr;

int32_t limited(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : value > high ? high : value;
}

// Handles the end of the music: a looping music plays again from its start,
// any other closes.
void music_end() {
  MusicState& m = g_music_state;
  m.stall_counter = kMusicStallTicks;
  m.retry_countdown = -1;
  if (!m.open) return;
  if (!m.loop) {
    music_close();
    return;
  }
  m.paused = true;
  music_seek(0);
  music_toggle_pause();
}

}  // namespace

void music_set_device(const MusicDevice* device) { g_device = device; }

void music_start(Music music, bool loop) {
  MusicState& m = g_music_state;
  if (m.retry_countdown >= 0) return;
  music_close();
  if (!g_device->open(music->data, music->size, loop)) {
    m.retry_countdown = kMusicRetryTicks;
    return;
  }
  int32_t length = g_device->length();
  m.length_ms = length <= 0 ? 1 : length > kMusicNoLength ? kMusicNoLength : length;
  m.open = true;
  m.loop = loop;
  m.stall_counter = kMusicStallTicks;
  // Held while the position is set, then released unless the program holds
  // it, so that a music loaded while paused waits for music_pause.
  bool was_paused = m.paused;
  m.paused = true;
  if (m.position_ms > 0) music_seek(m.position_ms);
  if (!was_paused) music_toggle_pause();
}

void music_close() {
  MusicState& m = g_music_state;
  bool was_open = m.open;
  m.open = false;
  m.retry_countdown = -1;
  // An end notification that has not been acted upon belonged to this
  // music; left standing it would end the next one at once.
  m.end_flag = false;
  if (!was_open) return;
  g_device->close();
  m.length_ms = kMusicNoLength;
  m.position_ms = 0;
}

void music_toggle_pause() {
  MusicState& m = g_music_state;
  m.paused = !m.paused;
  m.stall_counter = kMusicStallTicks;
  if (!m.open) return;
  m.retry_countdown = -1;
  if (m.paused) {
    g_device->pause();
  } else if (!g_device->play()) {
    m.paused = true;
    m.retry_countdown = kMusicRetryTicks;
  }
}

void music_set_pause(bool paused) {
  MusicState& m = g_music_state;
  if (m.open) m.retry_countdown = -1;
  if (paused != m.paused) music_toggle_pause();
}

void music_seek(int32_t ms) {
  MusicState& m = g_music_state;
  m.position_ms = limited(ms, 0, m.length_ms - 1);
  m.stall_counter = kMusicStallTicks;
  if (!m.open) return;
  if (m.paused) {
    g_device->seek(m.position_ms);
    return;
  }
  music_toggle_pause();
  g_device->seek(m.position_ms);
  music_toggle_pause();
}

void music_notify_end() {
  MusicState& m = g_music_state;
  if (!m.open) return;
  if (m.end_flag) music_end();
  m.end_flag = true;
}

void music_tick() {
  MusicState& m = g_music_state;
  // Counted down to -1 (idle) and no further.
  if (m.retry_countdown >= 0) --m.retry_countdown;
  if (m.end_flag) {
    m.end_flag = false;
    music_end();
  }
  if (!m.open) return;
  int32_t position = m.position_ms;
  g_device->position(position);
  position = limited(position, 0, m.length_ms);
  if (m.paused || position < m.length_ms - kMusicEndMarginMs || position != m.position_ms) {
    m.position_ms = position;
    m.stall_counter = kMusicStallTicks;
  } else if (--m.stall_counter < 0) {
    // Playing, at the end and standing still: the notification is lost.
    music_end();
  }
  if (m.retry_countdown == 0 && m.paused) music_toggle_pause();
}

}  // namespace audio
