/*
 * Ties the CD commands and functions of programs to the CD state through a table from id and
 * result kind to handler. Command handlers evaluate their parameter, if they take one, and pass it
 * to a cd_ call; function handlers call cd_refresh() and then read g_cd_state. register_cd_hooks()
 * must run before any handler does, because the state calls its device without a check for null.
 */
#include "audio/audio_functions.h"
#include "audio/cd_player.h"
#include "audio/cd_state.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "expressions/domain_entries.h"

using namespace engine;

namespace audio {

namespace {

using audio::cd_refresh;
using audio::g_cd_state;

// A command and a function can share an id; the result kind in the table tells them apart, as for
// 429, which both pauses and says whether the CD is paused.
constexpr int32_t kCdPlayId = 427;
constexpr int32_t kCdStopId = 428;
constexpr int32_t kCdPauseId = 429;
constexpr int32_t kCdPlayingId = 430;
constexpr int32_t kCdLengthId = 431;
constexpr int32_t kCdTracksId = 432;
constexpr int32_t kCdPositionId = 433;
constexpr int32_t kCdTrackId = 434;
constexpr int32_t kCdTrackLengthId = 435;
constexpr int32_t kCdTrackPositionId = 436;
constexpr int32_t kCdEjectId = 529;

constexpr int32_t kFirstTrack = 1;

void cd_play_command() { cd_play(int_param()); }
void cd_play_first_command() { cd_play(kFirstTrack); }
void cd_stop_command() { cd_stop(); }
void cd_pause_toggle_command() { cd_toggle_pause(); }
void cd_pause_command() { cd_set_pause(engine::run_logic() != 0); }
void cd_position_command() { cd_go_to_position(ms_param()); }
void cd_track_command() { cd_go_to_track(int_param()); }
void cd_track_position_command() { cd_go_to_track_position(ms_param()); }
void cd_eject_toggle_command() { cd_toggle_door(); }
void cd_eject_command() { cd_set_door(engine::run_logic() != 0); }

// The functions ask the status first and give 0 (or false) when the CD
// cannot be used.
uint8_t cd_pause_function() { return cd_refresh() && g_cd_state.paused; }
uint8_t cd_playing_function() { return cd_refresh() && g_cd_state.playing; }
// The result of cd_refresh() is left aside: an open door makes it false, and just then this has to
// give true. Without a drive no disc has been read either, so that gives true as well.
uint8_t cd_eject_function() {
  cd_refresh();
  return !g_cd_state.disc_read;
}

// The member pointer picks the field at compile time. The check matters because a failed refresh
// can leave defaults behind: tracks would read 1 instead of 0.
template <int32_t CdState::*Field>
long double cd_count() {
  return cd_refresh() ? g_cd_state.*Field : 0;
}
// Milliseconds become seconds: 215500 gives 215.5.
template <int32_t CdState::*Field>
long double cd_seconds() {
  return cd_refresh() ? g_cd_state.*Field * 0.001L : 0;
}

// The player's time passes first, then the state's tick moves its cached
// answers on.
void cd_time_tick() {
  // This moves the device's own position; cd_tick() moves only the cached copy, which the next
  // status query replaces.
  cd_player_advance();
  cd_tick();
}

constexpr engine::Param kTrackParam = engine::child(ResultKind::kNumber);
constexpr engine::Param kLogicParam = engine::child(ResultKind::kLogic);

}  // namespace

void register_cd_translations() {
  constexpr ResultKind kCommand = ResultKind::kCommand;
  // Where a parameter may be missing, the first handler evaluates it and the second does without:
  // play starts at track 1, pause and eject toggle.
  static const engine::Translation kTable[] = {
      expressions::entry_with_or_without(kCdPlayId, kCommand, kTrackParam,
                                         engine::any(cd_play_command),
                                         engine::any(cd_play_first_command)),
      engine::leaf(kCdStopId, kCommand, cd_stop_command),
      expressions::entry_with_or_without(kCdPauseId, kCommand, kLogicParam,
                                         engine::any(cd_pause_command),
                                         engine::any(cd_pause_toggle_command)),
      expressions::entry_leaf(kCdPauseId, ResultKind::kLogic, engine::any(cd_pause_function)),
      expressions::entry_leaf(kCdPlayingId, ResultKind::kLogic, engine::any(cd_playing_function)),
      expressions::entry_leaf(kCdLengthId, ResultKind::kNumber,
                              engine::any(cd_seconds<&CdState::disc_length>)),
      expressions::entry_leaf(kCdTracksId, ResultKind::kNumber,
                              engine::any(cd_count<&CdState::tracks>)),
      engine::params(kCdPositionId, kCommand, cd_position_command,
                     engine::one_child<ResultKind::kNumber>()),
      expressions::entry_leaf(kCdPositionId, ResultKind::kNumber,
                              engine::any(cd_seconds<&CdState::position>)),
      engine::params(kCdTrackId, kCommand, cd_track_command,
                     engine::one_child<ResultKind::kNumber>()),
      expressions::entry_leaf(kCdTrackId, ResultKind::kNumber,
                              engine::any(cd_count<&CdState::current_track>)),
      expressions::entry_leaf(kCdTrackLengthId, ResultKind::kNumber,
                              engine::any(cd_seconds<&CdState::track_length>)),
      engine::params(kCdTrackPositionId, kCommand, cd_track_position_command,
                     engine::one_child<ResultKind::kNumber>()),
      expressions::entry_leaf(kCdTrackPositionId, ResultKind::kNumber,
                              engine::any(cd_seconds<&CdState::track_position>)),
      expressions::entry_with_or_without(kCdEjectId, kCommand, kLogicParam,
                                         engine::any(cd_eject_command),
                                         engine::any(cd_eject_toggle_command)),
      expressions::entry_leaf(kCdEjectId, ResultKind::kLogic, engine::any(cd_eject_function)),
  };
  expressions::entries_register(kTable);
}

void register_cd_hooks() {
  // Without the tick hooked in below, the status countdown would not run down and a cached status
  // would stay until a command clears it.
  cd_set_device(&kCdPlayer);
  engine::run_loop_set_hook(engine::RunLoopHook::kTickCd, cd_time_tick);
}

}  // namespace audio
