// A sound parameter of a handler, evaluated into a handle of its own that is
// released at the end of the scope.
#pragma once

#include "audio/sound.h"
#include "engine/exec.h"

namespace audio {

struct HeldSound {
  Sound value = SoundBlock::empty_block();
  HeldSound() {
    ValueTraits<Sound>::retain(value);
    exec::run_value(value);
  }
  HeldSound(const HeldSound&) = delete;
  HeldSound& operator=(const HeldSound&) = delete;
  ~HeldSound() { ValueTraits<Sound>::release(value); }
};

}  // namespace audio
