#include "audio/audio_functions.h"
#include "audio/music_sequencer.h"
#include "audio/music_state.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "engine/value_kinds.h"
#include "expressions/domain_entries.h"
#include "expressions/logic.h"
#include "expressions/numeric.h"

namespace {

using audio::g_music_state;

constexpr int32_t kMusicPlayId = 410;
constexpr int32_t kMusicLoopId = 411;
constexpr int32_t kMusicStopId = 412;
constexpr int32_t kMusicPauseId = 413;
constexpr int32_t kMusicTestId = 414;
constexpr int32_t kMusicPositionId = 415;
constexpr int32_t kMusicLengthId = 416;

constexpr ResultKind kMusicKind = ResultKind::kMusic;

template <bool Loop>
void music_play_command() {
  Music music = engine::Kind<kMusicKind>::take();
  audio::music_start(music, Loop);
  engine::Kind<kMusicKind>::release(music);
}

void music_stop_command() {
  audio::music_close();
  g_music_state.paused = false;
}

void music_pause_toggle_command() { audio::music_toggle_pause(); }
void music_pause_command() { audio::music_set_pause(exec::run_logic() != 0); }
uint8_t music_pause_function() { return g_music_state.paused; }
uint8_t music_test_function() { return g_music_state.open; }

void music_position_command() { audio::music_seek(ms_param()); }
long double music_position_function() { return g_music_state.position_ms * 0.001L; }
long double music_length_function() { return g_music_state.length_ms * 0.001L; }

// The sequencer's time passes first; its end notification arrives after the
// music's tick, as a message would, and is acted upon by the next one.
void music_time_tick() {
  bool ended = audio::music_sequencer_advance();
  audio::music_tick();
  if (ended) audio::music_notify_end();
}

constexpr exec::Param kPausedParam = exec::child(ResultKind::kLogic);

}  // namespace

void audio::register_music_translations() {
  static const exec::Translation kTable[] = {
      exec::params(kMusicPlayId, ResultKind::kCommand, music_play_command<false>,
                   exec::one_child<kMusicKind>()),
      exec::params(kMusicLoopId, ResultKind::kCommand, music_play_command<true>,
                   exec::one_child<kMusicKind>()),
      exec::leaf(kMusicStopId, ResultKind::kCommand, music_stop_command),
      domain_entries::with_or_without(kMusicPauseId, ResultKind::kCommand, kPausedParam,
                                      exec::any(music_pause_command),
                                      exec::any(music_pause_toggle_command)),
      logic_entry(kMusicPauseId, music_pause_function),
      logic_entry(kMusicTestId, music_test_function),
      exec::params(kMusicPositionId, ResultKind::kCommand, music_position_command,
                   exec::one_child<ResultKind::kNumber>()),
      numeric_entry(kMusicPositionId, music_position_function),
      numeric_entry(kMusicLengthId, music_length_function),
  };
  exec::add_translations(kTable);
}

void audio::register_music_hooks() {
  audio::music_set_device(&audio::kMusicSequencer);
  run_loop::set_hook(run_loop::Hook::kTickMusic, music_time_tick);
  run_loop::set_hook(run_loop::Hook::kCloseMusic, audio::music_close);
}
