// The joystick device as the platform reads it, through SDL's virtual
// joysticks: positions and buttons, numbers 0 to 3 given to the devices in
// order, and devices plugged in and pulled out while the program runs.
#include "platform/joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {

using platform::joystick_read;
using platform::JoystickReading;

TEST(JoystickDevice, OnlyNumbersZeroToThree) {
  JoystickReading reading;
  EXPECT_FALSE(joystick_read(-1, reading));
  EXPECT_FALSE(joystick_read(4, reading));
}

// A virtual device of SDL's, with a handle of the test's own to move it.
struct VirtualJoystick {
  SDL_JoystickID id = -1;
  SDL_Joystick* handle = nullptr;

  bool plug(int axes, int buttons) {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
    if (index < 0) return false;
    id = SDL_JoystickGetDeviceInstanceID(index);
    handle = SDL_JoystickOpen(index);
    return handle != nullptr;
  }
  void pull_out() {
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
      if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    SDL_JoystickClose(handle);
    handle = nullptr;
  }
};

class VirtualJoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    JoystickReading reading;
    joystick_read(0, reading);  // the back-end starts
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a joystick is plugged in";
  }
  void TearDown() override {
    for (VirtualJoystick& device : devices_)
      if (device.handle) device.pull_out();
    JoystickReading reading;
    for (int n = 0; n < 4; ++n) joystick_read(n, reading);  // the numbers let go
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  VirtualJoystick devices_[3];
};

TEST_F(VirtualJoystickTest, PositionsButtonsAndPlugging) {
  VirtualJoystick& first = devices_[0];
  if (!first.plug(3, 6)) GTEST_SKIP() << "no virtual joysticks in this SDL";
  SDL_JoystickSetVirtualAxis(first.handle, 0, 32767);
  SDL_JoystickSetVirtualAxis(first.handle, 1, -32768);
  SDL_JoystickSetVirtualAxis(first.handle, 2, 100);
  SDL_JoystickSetVirtualButton(first.handle, 2, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(first.handle, 5, SDL_PRESSED);  // beyond the four
  JoystickReading reading;
  ASSERT_TRUE(joystick_read(0, reading));
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(reading.minimum[axis], -32768);
    EXPECT_EQ(reading.maximum[axis], 32767);
  }
  EXPECT_EQ(reading.position[0], 32767);
  EXPECT_EQ(reading.position[1], -32768);
  EXPECT_EQ(reading.position[2], 100);
  EXPECT_EQ(reading.buttons, 0b100u);
  EXPECT_FALSE(joystick_read(1, reading));

  // A second device is number 1; a device with one axis lacks Y and Z.
  VirtualJoystick& second = devices_[1];
  ASSERT_TRUE(second.plug(1, 1));
  ASSERT_TRUE(joystick_read(1, reading));
  EXPECT_EQ(reading.minimum[1], 0);
  EXPECT_EQ(reading.maximum[1], 0);

  // The first pulled out: number 0 has none, number 1 keeps its device
  // though the system numbers it 0 now.
  first.pull_out();
  EXPECT_FALSE(joystick_read(0, reading));
  SDL_JoystickSetVirtualAxis(second.handle, 0, -5);
  ASSERT_TRUE(joystick_read(1, reading));
  EXPECT_EQ(reading.position[0], -5);
  // A device plugged in again takes the free number 0.
  VirtualJoystick& third = devices_[2];
  ASSERT_TRUE(third.plug(2, 4));
  SDL_JoystickSetVirtualAxis(third.handle, 0, 1234);
  ASSERT_TRUE(joystick_read(0, reading));
  EXPECT_EQ(reading.position[0], 1234);
  ASSERT_TRUE(joystick_read(1, reading));
  EXPECT_EQ(reading.position[0], -5);
}

}  // namespace
