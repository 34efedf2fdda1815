/*
 * Turns raw device readings into the axis and button values programs see, cached per joystick. A
 * poll goes through the replaceable reader at most once until joystick_age clears the polled mark;
 * the same ageing counts down the wait after a failed read.
 */
#include "input/joystick.h"

#include <cmath>

namespace input {

JoystickState g_joysticks[kJoystickCount];

namespace {

JoystickReader g_reader = platform::joystick_read;

// A reading of -1 ... +1 kept to three decimals.
double thousandths(double value) { return std::nearbyint(value * 1000) * 0.001; }

void set_missing(JoystickState& joystick) {
  for (int32_t axis = 0; axis < platform::kJoystickAxes; ++axis) {
    joystick.axis[axis] = 0;
    // A joystick that comes back takes its axes afresh.
    joystick.accepted_valid[axis] = false;
  }
  for (uint8_t& button : joystick.button) button = 0;
  joystick.retry = kJoystickRetryTicks;
}

void take_axis(JoystickState& joystick, int32_t axis, const platform::JoystickReading& reading) {
  const int64_t low = reading.minimum[axis], high = reading.maximum[axis];
  const int64_t range = high - low + 1;
  // Such a narrow or reversed range reads as centred, which also keeps zero out of the division
  // below.
  if (range <= 2) {
    joystick.axis[axis] = 0;
    return;
  }
  int64_t position = reading.position[axis];
  if (position < low) position = low;
  if (position > high) position = high;
  // Movement is measured from the last accepted position, so slow drift adds up until it is taken.
  // With a range of 65536, a move of 128 is ignored and 129 accepted.
  if (joystick.accepted_valid[axis]) {
    const int64_t moved = position - joystick.accepted[axis];
    if (moved <= range / 512 && moved >= -(range / 512)) return;
  }
  joystick.accepted_valid[axis] = true;
  joystick.accepted[axis] = static_cast<int32_t>(position);
  // Y grows downwards on the device and upwards for the program.
  const double twice = 2.0 * static_cast<double>(position);
  const double sum = static_cast<double>(low + high);
  // For limits 0 and 65535, X gives -1 at 0, 0 at 32768 and, once rounded, 1 at 65535; Y has the
  // opposite sign.
  const double value = axis == 1 ? (sum - twice + 1) / static_cast<double>(range)
                                 : (twice - sum - 1) / static_cast<double>(range);
  joystick.axis[axis] = thousandths(value);
}

}  // namespace

const JoystickState* joystick_poll(int32_t number) {
  if (number < 0 || number >= kJoystickCount) return nullptr;
  JoystickState& joystick = g_joysticks[number];
  if (joystick.polled) return &joystick;
  // Marked before the read, so a failure is not retried in the same tick.
  joystick.polled = true;
  if (joystick.retry >= 0) return &joystick;
  platform::JoystickReading reading;
  if (!g_reader || !g_reader(number, reading)) {
    set_missing(joystick);
    return &joystick;
  }
  for (int32_t axis = 0; axis < platform::kJoystickAxes; ++axis) take_axis(joystick, axis, reading);
  for (int32_t button = 0; button < 4; ++button)
    joystick.button[button] = (reading.buttons >> button) & 1;
  return &joystick;
}

void joystick_reset() {
  for (JoystickState& joystick : g_joysticks) {
    for (bool& valid : joystick.accepted_valid) valid = false;
    joystick.retry = -1;
  }
}

// After a failure sets 90, the next 90 calls leave 89 down to 0, and the 91st reaches -1.
void joystick_age() {
  for (int32_t n = kJoystickCount - 1; n >= 0; --n) {
    g_joysticks[n].polled = false;
    // Counting stops at -1: asked at the next poll.
    if (g_joysticks[n].retry >= 0) --g_joysticks[n].retry;
  }
}

void joystick_set_reader(JoystickReader reader) { g_reader = reader; }

}  // namespace input
