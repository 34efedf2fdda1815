// Joysticks 0 to 3 as raw readings: the range of each of the axes X, Y and Z
// and where each stands, and the buttons. The devices come from the first
// back-end that opens (SDL's joystick subsystem), started at the first
// reading; without one, and in headless runs, the null back-end reports no
// joystick at all.
#pragma once

#include <cstdint>

namespace platform {

constexpr int32_t kJoystickAxes = 3;

struct JoystickReading {
  // Per axis (X, Y, Z): the lowest and highest position; an axis the device
  // lacks has both 0.
  int32_t minimum[kJoystickAxes] = {};
  int32_t maximum[kJoystickAxes] = {};
  int32_t position[kJoystickAxes] = {};
  uint32_t buttons = 0;  // bit n: button n + 1 held
};

// A back-end of the joystick device kind.
struct JoystickBackend {
  const char* name;
  bool (*open)();
  // Reads joystick n (0 to 3); false when there is none. A joystick
  // plugged in while the program runs is found by a later reading; one
  // pulled out reads as none.
  bool (*read)(int32_t number, JoystickReading& reading);
};

// SDL's joysticks (the module vorlin-sdl); null without the module.
const JoystickBackend* joystick_sdl();

// Reads joystick n through the back-end chosen at the first call.
bool joystick_read(int32_t number, JoystickReading& reading);

}  // namespace platform
