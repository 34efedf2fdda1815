/*
 * Connects the music commands and functions of a running program to the shared music state, and
 * that state to the built-in sequencer. Commands take their arguments from the engine and pass
 * them to the music state, while functions just read fields of g_music_state. Playback moves on
 * through the run loop's music hook, which advances the sequencer's clock before the state's own
 * tick.
 */
#include "audio/audio_functions.h"
#include "audio/music_sequencer.h"
#include "audio/music_state.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "engine/value_kinds.h"
#include "expressions/domain_entries.h"

using namespace values;
using namespace engine;

namespace audio {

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

// Loop is a template argument so that each variant is a plain function without parameters, as the
// table needs. The music taken here must be released here; the device's open keeps no reference to
// the bytes, so playing does not depend on them.
template <bool Loop>
void music_play_command() {
  Music music = engine::Kind<kMusicKind>::take();
  music_start(music, Loop);
  engine::Kind<kMusicKind>::release(music);
}

// Clears the pause flag too, so that music_pause_function gives 0 after a stop.
void music_stop_command() {
  music_close();
  g_music_state.paused = false;
}

void music_pause_toggle_command() { music_toggle_pause(); }
void music_pause_command() { music_set_pause(engine::run_logic() != 0); }
uint8_t music_pause_function() { return g_music_state.paused; }
uint8_t music_test_function() { return g_music_state.open; }

void music_position_command() { music_seek(ms_param()); }
// The state counts whole milliseconds and programs see seconds: 1500 gives 1.5.
long double music_position_function() { return g_music_state.position_ms * 0.001L; }
long double music_length_function() { return g_music_state.length_ms * 0.001L; }

// The sequencer's time passes first; its end notification arrives after the
// music's tick, as a message would, and is acted upon by the next one.
void music_time_tick() {
  // True only on the call whose step reaches the length, since that call also stops the clock;
  // dropping the result would lose the end notification.
  bool ended = music_sequencer_advance();
  music_tick();
  if (ended) music_notify_end();
}

constexpr engine::Param kPausedParam = engine::child(ResultKind::kLogic);

}  // namespace

void register_music_translations() {
  // The pause and position ids each appear under two result kinds: the command form changes the
  // state, the other reads it.
  static const engine::Translation kTable[] = {
      engine::params(kMusicPlayId, ResultKind::kCommand, music_play_command<false>,
                     engine::one_child<kMusicKind>()),
      engine::params(kMusicLoopId, ResultKind::kCommand, music_play_command<true>,
                     engine::one_child<kMusicKind>()),
      engine::leaf(kMusicStopId, ResultKind::kCommand, music_stop_command),
      expressions::entry_with_or_without(kMusicPauseId, ResultKind::kCommand, kPausedParam,
                                         engine::any(music_pause_command),
                                         engine::any(music_pause_toggle_command)),
      expressions::entry_leaf(kMusicPauseId, ResultKind::kLogic, engine::any(music_pause_function)),
      expressions::entry_leaf(kMusicTestId, ResultKind::kLogic, engine::any(music_test_function)),
      engine::params(kMusicPositionId, ResultKind::kCommand, music_position_command,
                     engine::one_child<ResultKind::kNumber>()),
      expressions::entry_leaf(kMusicPositionId, ResultKind::kNumber,
                              engine::any(music_position_function)),
      expressions::entry_leaf(kMusicLengthId, ResultKind::kNumber,
                              engine::any(music_length_function)),
  };
  expressions::entries_register(kTable);
}

void register_music_hooks() {
  // music_time_tick advances this sequencer directly, so another device installed here would not
  // get its time from that hook.
  music_set_device(&kMusicSequencer);
  engine::run_loop_set_hook(engine::RunLoopHook::kTickMusic, music_time_tick);
  engine::run_loop_set_hook(engine::RunLoopHook::kCloseMusic, music_close);
}

}  // namespace audio
