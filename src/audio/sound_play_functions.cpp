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

using namespace engine;

namespace audio {

namespace {

using enum ResultKind;

void sound_play_command() {
  HeldSound sound;
  const double volume = engine::double_param();
  const double balance = engine::double_param();
  const double speed = engine::double_param();
  const int32_t loops = int_param();
  const bool restart = engine::run_logic();
  // A compressed sound plays as PCM when it can be decoded.
  sound_to_pcm(sound.value);
  sound_play(sound.value, loops, restart, volume, balance, speed);
}

void sound_stop_one() { sound_stop(HeldSound().value); }
void sound_set_position_command() { sound_set_position(engine::double_param()); }
void sound_pause_command() { sound_pause(engine::run_logic()); }
void sound_pause_toggle() { sound_pause(!g_sound.paused); }

long double sound_position_function() { return sound_position(); }
uint8_t sound_paused() { return g_sound.paused; }
uint8_t sound_test_one() { return sound_is_playing(HeldSound().value); }
uint8_t sound_test_device() { return sound_device_open(); }

constexpr engine::Param kPlayParams[] = {
    engine::slot(kSound, 302),        // sound
    engine::slot(kNumber, 384, 1.0),  // volume [1]
    engine::slot(kNumber, 403, 0.0),  // balance [0]
    engine::slot(kNumber, 713, 1.0),  // speed [1]
    engine::slot(kNumber, 425, 1.0),  // loops [1]
    engine::slot(kLogic, 426, 1.0),   // restart [true]
};
constexpr engine::Param kSoundParam = engine::child(kSound);
constexpr engine::Param kPauseParam = engine::child(kLogic);

const engine::Translation kTable[] = {
    engine::params(299, kCommand, sound_play_command, kPlayParams),
    expressions::entry_with_or_without(300, kCommand, kSoundParam, engine::any(sound_stop_one),
                                       engine::any(sound_stop_all)),
    engine::params(640, kCommand, sound_set_position_command, engine::one_child<kNumber>()),
    expressions::entry_with_or_without(641, kCommand, kPauseParam, engine::any(sound_pause_command),
                                       engine::any(sound_pause_toggle)),
};

// sound_test: with a sound, whether that sound plays; without, whether the
// output device is open.
const engine::Translation kFunctions[] = {
    expressions::entry_leaf(640, ResultKind::kNumber, engine::any(sound_position_function)),
    expressions::entry_leaf(641, ResultKind::kLogic, engine::any(sound_paused)),
    expressions::entry_with_or_without(383, ResultKind::kLogic, kSoundParam,
                                       engine::any(sound_test_one), engine::any(sound_test_device)),
};

}  // namespace

void register_sound_play_translations() {
  engine::add_translations(kTable);
  expressions::entries_register(kFunctions);
  engine::run_loop_set_hook(engine::RunLoopHook::kAllocateMixBuffers, sound_allocate_mix_buffers);
  engine::run_loop_set_hook(engine::RunLoopHook::kFeedSound, sound_feed);
  engine::run_loop_set_hook(engine::RunLoopHook::kCloseSound, sound_stop_all);
}

}  // namespace audio
