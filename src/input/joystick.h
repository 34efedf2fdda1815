// Joysticks 0 to 3 as programs see them: axes X, Y and Z from -1 to +1 in
// steps of 0.001 (Y positive upwards), and four buttons. A joystick is read
// when a program asks, at most once per tick; small movements of an axis,
// below 1/512 of its range, are not taken, so a resting stick stays still.
// A joystick that is missing or fails reads as centred with no button held
// and is not asked again for 90 ticks.
#pragma once

#include <cstdint>

#include "platform/joystick.h"

namespace input {

constexpr int32_t kJoystickCount = 4;
constexpr int32_t kJoystickRetryTicks = 90;

struct JoystickState {
  double axis[platform::kJoystickAxes] = {};  // X, Y, Z
  uint8_t button[4] = {};
  // The raw positions last taken; none at first, so that the first good
  // reading takes every axis.
  bool accepted_valid[platform::kJoystickAxes] = {};
  int32_t accepted[platform::kJoystickAxes] = {};
  bool polled = false;  // read in this tick
  int32_t retry = -1;   // ticks before a missing joystick is asked again
};

extern JoystickState g_joysticks[kJoystickCount];

// The state of joystick n after reading it when that is due; null for a
// number outside 0 to 3, which is never read.
const JoystickState* joystick_poll(int32_t number);

// The start of a run: no raw position taken, every joystick to be asked.
void joystick_reset();

// The tick: every joystick may be read again, and a missing one comes a
// tick nearer to being asked again.
void joystick_age();

// Where readings come from: the platform's devices, unless an input script
// or a test gives its own.
using JoystickReader = bool (*)(int32_t number, platform::JoystickReading& reading);
void joystick_set_reader(JoystickReader reader);

}  // namespace input
