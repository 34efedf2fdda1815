// The joystick device as the platform reads it: only numbers 0 to 3 exist,
// and what a present device reports lies within its ranges.
#include "platform/joystick.h"

#include <gtest/gtest.h>

namespace {

TEST(JoystickDevice, ReadingsStayWithinTheirRanges) {
  platform::JoystickReading reading;
  EXPECT_FALSE(platform::joystick_read(-1, reading));
  EXPECT_FALSE(platform::joystick_read(4, reading));
  for (int32_t n = 0; n < 4; ++n) {
    if (!platform::joystick_read(n, reading)) continue;  // none plugged in there
    for (int axis = 0; axis < platform::kJoystickAxes; ++axis) {
      EXPECT_LE(reading.minimum[axis], reading.position[axis]);
      EXPECT_LE(reading.position[axis], reading.maximum[axis]);
    }
    EXPECT_EQ(reading.buttons & ~0xFu, 0u);
  }
}

}  // namespace
