// Options of the vorlin command that start-up parses and the run loop obeys.
#pragma once

#include <cstdint>

namespace core {

struct RunOptions {
  // --headless: no window on screen (offscreen platform), virtual time, no
  // waiting for real timer messages.
  bool headless = false;
  // --max-ticks N: the run ends (as by the quit flag) after N time ticks;
  // -1 means no limit.
  int64_t max_ticks = -1;
  // --input FILE: an input script replayed during the run; null for none.
  const char* input_script = nullptr;
  // --window WxH: the main window's client area has this size from the
  // start, whatever the board's size; 0 when not given. Headless runs use
  // 640 x 480 unless it is given.
  int32_t window_width = 0;
  int32_t window_height = 0;
  // --screenshot FILE: the main window's client area as displayed is
  // written there as a PNG image when the run ends; null when not given.
  const char* screenshot = nullptr;
  // --audio-out FILE: the sound mix goes into this WAV file instead of to a
  // device; null when not given.
  const char* audio_out = nullptr;
};

// The client size of headless runs without --window, and the largest
// size --window takes.
constexpr int32_t kHeadlessWindowWidth = 640;
constexpr int32_t kHeadlessWindowHeight = 480;
constexpr int32_t kMaxWindowSize = 16384;

// Set by start-up before the run loop starts; read-only afterwards.
extern RunOptions g_run_options;

}  // namespace core
