// A sound parameter of a handler, evaluated into a handle of its own that is
// released at the end of the scope.
#pragma once

#include "audio/sound.h"
#include "engine/exec.h"

namespace audio {

struct HeldSound {
  values::Sound value = values::SoundBlock::empty_block();
  HeldSound() {
    values::ValueTraits<values::Sound>::retain(value);
    engine::run_value(value);
  }
  HeldSound(const HeldSound&) = delete;
  HeldSound& operator=(const HeldSound&) = delete;
  ~HeldSound() { values::ValueTraits<values::Sound>::release(value); }
};

}  // namespace audio
