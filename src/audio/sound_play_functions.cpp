// The commands and functions that play sounds, and the sound engine's steps
// of the run: the mix buffers, the feeder on every tick, and stopping all
// at the end.
#include "audio/sound_play_functions.h"

#include "audio/held_sound.h"
#include "audio/sound_engine.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "expressions/domain_entries.h"
#include "expressions/logic.h"
#include "expressions/numeric.h"

namespace audio {

namespace {

constexpr ResultKind kSound = ResultKind::kSound;
constexpr ResultKind kNumber = ResultKind::kNumber;
constexpr ResultKind kLogic = ResultKind::kLogic;
constexpr ResultKind kCommand = ResultKind::kCommand;

void sound_play_command() {
  HeldSound sound;
  const double volume = exec::double_param();
  const double balance = exec::double_param();
  const double speed = exec::double_param();
  const int32_t loops = int_param();
  const bool restart = exec::run_logic();
  // A compressed sound plays as PCM when it can be decoded.
  sound_to_pcm(sound.value);
  sound_play(sound.value, loops, restart, volume, balance, speed);
}

void sound_stop_one() { sound_stop(HeldSound().value); }
void sound_set_position_command() { sound_set_position(exec::double_param()); }
void sound_pause_command() { sound_pause(exec::run_logic()); }
void sound_pause_toggle() { sound_pause(!g_sound.paused); }

long double sound_position_function() { return sound_position(); }
uint8_t sound_paused() { return g_sound.paused; }
uint8_t sound_test_one() { return sound_is_playing(HeldSound().value); }
uint8_t sound_test_device() { return sound_device_open(); }

constexpr exec::Param kPlayParams[] = {
    exec::slot(kSound, 302),        // sound
    exec::slot(kNumber, 384, 1.0),  // volume [1]
    exec::slot(kNumber, 403, 0.0),  // balance [0]
    exec::slot(kNumber, 713, 1.0),  // speed [1]
    exec::slot(kNumber, 425, 1.0),  // loops [1]
    exec::slot(kLogic, 426, 1.0),   // restart [true]
};
constexpr exec::Param kSoundParam = exec::child(kSound);
constexpr exec::Param kPauseParam = exec::child(kLogic);

const exec::Translation kTable[] = {
    exec::params(299, kCommand, sound_play_command, kPlayParams),
    domain_entries::with_or_without(300, kCommand, kSoundParam, exec::any(sound_stop_one),
                                    exec::any(sound_stop_all)),
    exec::params(640, kCommand, sound_set_position_command, exec::one_child<kNumber>()),
    domain_entries::with_or_without(641, kCommand, kPauseParam, exec::any(sound_pause_command),
                                    exec::any(sound_pause_toggle)),
};

exec::Translation sound_test() {
  exec::Translation entry = logic_entry(383, sound_test_one);
  entry.single = exec::any(sound_test_device);
  return entry;
}

}  // namespace

void register_sound_play_translations() {
  static const exec::Translation kFunctions[] = {
      numeric_entry(640, sound_position_function),
      logic_entry(641, sound_paused),
      sound_test(),
  };
  exec::add_translations(kTable);
  exec::add_translations(kFunctions);
  run_loop::set_hook(run_loop::Hook::kAllocateMixBuffers, sound_allocate_mix_buffers);
  run_loop::set_hook(run_loop::Hook::kFeedSound, sound_feed);
  run_loop::set_hook(run_loop::Hook::kCloseSound, sound_stop_all);
}

}  // namespace audio
