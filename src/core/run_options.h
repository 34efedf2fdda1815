// Options of the vorlin command that start-up parses and the run loop obeys.
#pragma once

#include <cstdint>

struct RunOptions {
  // --headless: no window on screen (offscreen platform), virtual time, no
  // waiting for real timer messages.
  bool headless = false;
  // --max-ticks N: the run ends (as by the quit flag) after N time ticks;
  // -1 means no limit.
  int64_t max_ticks = -1;
  // --input FILE: an input script replayed during the run; null for none.
  const char* input_script = nullptr;
  // --audio-out FILE: the sound mix goes into this WAV file instead of to a
  // device; null when not given.
  const char* audio_out = nullptr;
};

// Set by start-up before the run loop starts; read-only afterwards.
extern RunOptions g_run_options;
