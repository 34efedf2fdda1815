/*
 * Binds numeric function ids to handlers that make, convert, resample, join and measure sounds. A
 * handler that changes a sound evaluates its first parameter into `result` and lets an audio
 * operation work on it there; one that reads a number or flag holds the sound just for that.
 * Parameters come from the engine one call at a time, so a handler's calls must follow the order
 * of its parameter list. Both tables take effect through register_sound_translations.
 */
#include "audio/sound_functions.h"

#include "audio/held_sound.h"
#include "audio/sound.h"
#include "engine/exec.h"
#include "expressions/domain_entries.h"

using namespace values;
using namespace engine;

namespace audio {

namespace {

using enum ResultKind;

void sound_empty(Sound& result) { sound_set_empty(result); }

// The operations work on the parameter evaluated into the result: copy on
// write keeps every other holder of its block unchanged.
template <void (*Operation)(Sound&)>
void converted(Sound& result) {
  engine::run_value(result);
  Operation(result);
}

// sound_to_pcm returns a bool, which does not fit the void operation `converted` takes, so this
// wrapper drops it; a sound that cannot be decoded stays as it was.
void to_pcm(Sound& sound) { sound_to_pcm(sound); }

// sound_rate11, sound_rate22, sound_rate44: the rate is the item's data1.
void sound_rate_function(Sound& result) {
  const int32_t rate = engine::self().data1;
  engine::run_value(result);
  sound_resample_to(result, rate);
}

void sound_add(Sound& result) {
  int32_t others = engine::self().data1;
  engine::run_value(result);
  // Joins one sound at a time, in order. data1 counts the sounds after the first, so at 0 the
  // first is the result.
  for (; others > 0; --others) sound_append(result, HeldSound().value);
}

void sound_speed(Sound& result) {
  engine::run_value(result);
  sound_resample_by(result, engine::double_param());
}

void sound_tone(Sound& result) {
  // Two statements, because C++ leaves the evaluation order of call arguments open and the
  // frequency must be taken first.
  const double frequency = engine::double_param();
  const double seconds = engine::double_param();
  sound_set_tone(result, frequency, seconds);
}

// The temporary HeldSound lives to the end of the full expression, so the field is read while the
// sound is still held.
long double sound_bits() { return HeldSound().value->bits_per_sample; }
long double sound_rate() { return HeldSound().value->sample_rate; }
long double sound_length_function() { return sound_length(HeldSound().value); }
uint8_t sound_is_stereo() { return HeldSound().value->channels == 2; }

constexpr engine::Param kSpeedParams[] = {
    engine::slot(kSound, 543),        // sound
    engine::slot(kNumber, 544, 1.0),  // factor [1]
};
constexpr engine::Param kToneParams[] = {
    engine::slot(kNumber, 546, 1000.0),  // frequency in Hz [1000]
    engine::slot(kNumber, 547, 1.0),     // seconds [1]
};

template <typename F>
engine::Translation one_sound(int32_t id, F handler, int32_t data1 = 0) {
  // data1 reaches a handler through engine::self(); the rate functions use it for their rate.
  return engine::params(id, kSound, handler, engine::one_child<kSound>(), data1);
}

const engine::Translation kTable[] = {
    engine::leaf(479, kSound, sound_empty),
    one_sound(534, converted<sound_to_8_bits>),
    one_sound(535, converted<sound_to_16_bits>),
    one_sound(536, converted<sound_to_stereo>),
    one_sound(537, converted<sound_to_mono>),
    one_sound(538, sound_rate_function, 11025),
    one_sound(539, sound_rate_function, 22050),
    one_sound(540, sound_rate_function, 44100),
    engine::nary(541, kSound, sound_add, engine::forward_value<Sound>, kSound),
    engine::params(542, kSound, sound_speed, kSpeedParams),
    engine::params(545, kSound, sound_tone, kToneParams),
    one_sound(714, converted<sound_unshare>),
    one_sound(728, converted<to_pcm>),
};

// A sound's bits, rate and length, and whether it is stereo.
const engine::Translation kFormat[] = {
    expressions::entry_child<kSound>(530, ResultKind::kNumber, engine::any(sound_bits)),
    expressions::entry_child<kSound>(531, ResultKind::kNumber, engine::any(sound_rate)),
    expressions::entry_child<kSound>(533, ResultKind::kNumber, engine::any(sound_length_function)),
    expressions::entry_child<kSound>(532, ResultKind::kLogic, engine::any(sound_is_stereo)),
};

}  // namespace

void register_sound_translations() {
  engine::add_translations(kTable);
  expressions::entries_register(kFormat);
}

}  // namespace audio
