// Polling joysticks: axes from raw positions, the dead band, one reading a
// tick, and the 90 ticks a missing joystick rests.
#include "input/joystick.h"

#include <gtest/gtest.h>

#include "input/input_functions.h"

namespace {

using namespace input;

struct FakeDevice {
  bool present = true;
  platform::JoystickReading reading;
  int reads = 0;
};
FakeDevice g_devices[kJoystickCount];

bool read_fake(int32_t number, platform::JoystickReading& reading) {
  FakeDevice& device = g_devices[number];
  ++device.reads;
  if (!device.present) return false;
  reading = device.reading;
  return true;
}

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    joystick_reset();
    for (FakeDevice& device : g_devices) {
      device = FakeDevice{};
      for (int axis = 0; axis < 3; ++axis) {
        device.reading.minimum[axis] = 0;
        device.reading.maximum[axis] = 65535;
        device.reading.position[axis] = 32768;
      }
    }
    joystick_set_reader(read_fake);
  }
  void TearDown() override {
    joystick_set_reader(platform::joystick_read);
    input_reset();
  }

  static const JoystickState& poll(int32_t n) { return *joystick_poll(n); }
  static void tick() { joystick_age(); }
};

TEST_F(JoystickTest, AxesFromRawPositionsWithYUpwards) {
  struct Case {
    int32_t position;
    double x_or_z, y;
  };
  const Case cases[] = {
      {0, -1, 1},         {65535, 1, -1},     {32768, 0, 0},
      {49152, 0.5, -0.5}, {16384, -0.5, 0.5}, {40000, 0.221, -0.221},
      {-500, -1, 1},      {70000, 1, -1},  // clamped to the range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    joystick_reset();  // every axis taken afresh
    tick();
    g_devices[0].reading.position[0] = g_devices[0].reading.position[1] =
        g_devices[0].reading.position[2] = c.position;
    const JoystickState& j = poll(0);
    EXPECT_DOUBLE_EQ(j.axis[0], c.x_or_z);
    EXPECT_DOUBLE_EQ(j.axis[1], c.y);
    EXPECT_DOUBLE_EQ(j.axis[2], c.x_or_z);
  }
  // An axis the device lacks (range of two or fewer positions) reads 0.
  tick();
  g_devices[1].reading.minimum[2] = g_devices[1].reading.maximum[2] = 0;
  g_devices[1].reading.minimum[1] = 5;
  g_devices[1].reading.maximum[1] = 6;
  g_devices[1].reading.position[0] = 0;
  EXPECT_DOUBLE_EQ(poll(1).axis[0], -1);
  EXPECT_DOUBLE_EQ(poll(1).axis[1], 0);
  EXPECT_DOUBLE_EQ(poll(1).axis[2], 0);
}

TEST_F(JoystickTest, SmallMovementsAreNotTaken) {
  g_devices[0].reading.position[0] = 40000;
  EXPECT_DOUBLE_EQ(poll(0).axis[0], 0.221);
  // Within 65536 / 512 = 128 of the position last taken: no change.
  for (int32_t position : {40128, 39872, 40100}) {
    tick();
    g_devices[0].reading.position[0] = position;
    EXPECT_DOUBLE_EQ(poll(0).axis[0], 0.221) << position;
  }
  tick();
  g_devices[0].reading.position[0] = 40129;
  EXPECT_DOUBLE_EQ(poll(0).axis[0], 0.225);
}

TEST_F(JoystickTest, ReadOnceATickButtonsFromBits) {
  g_devices[2].reading.buttons = 0b1010 | 0x30;  // buttons 2 and 4, and two beyond
  const JoystickState& j = poll(2);
  EXPECT_EQ(j.button[0], 0);
  EXPECT_EQ(j.button[1], 1);
  EXPECT_EQ(j.button[2], 0);
  EXPECT_EQ(j.button[3], 1);
  g_devices[2].reading.buttons = 1;
  poll(2);
  EXPECT_EQ(g_devices[2].reads, 1);
  EXPECT_EQ(j.button[0], 0);
  tick();
  poll(2);
  EXPECT_EQ(g_devices[2].reads, 2);
  EXPECT_EQ(j.button[0], 1);
  EXPECT_EQ(joystick_poll(-1), nullptr);
  EXPECT_EQ(joystick_poll(4), nullptr);
}

// A missing joystick reads as centred with no buttons and is asked again
// only after 90 ticks; one pulled out while read comes back with fresh axes.
TEST_F(JoystickTest, MissingJoysticksRest) {
  g_devices[3].reading.position[0] = 0;
  g_devices[3].reading.buttons = 1;
  EXPECT_DOUBLE_EQ(poll(3).axis[0], -1);
  g_devices[3].present = false;
  tick();
  const JoystickState& j = poll(3);
  EXPECT_DOUBLE_EQ(j.axis[0], 0);
  EXPECT_EQ(j.button[0], 0);
  EXPECT_EQ(g_devices[3].reads, 2);
  g_devices[3].present = true;  // plugged in again, the stick where it was
  for (int32_t t = 0; t < kJoystickRetryTicks; ++t) {
    tick();
    poll(3);
  }
  EXPECT_EQ(g_devices[3].reads, 2);
  EXPECT_DOUBLE_EQ(j.axis[0], 0);
  tick();
  poll(3);
  EXPECT_EQ(g_devices[3].reads, 3);
  EXPECT_DOUBLE_EQ(j.axis[0], -1);
  EXPECT_EQ(j.button[0], 1);
}

}  // namespace
