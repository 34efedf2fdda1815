/*
 * Sends every reading to one back-end; the local static makes the choice once, at the first
 * reading, even when threads race for it.
 */
#include "platform/joystick.h"

#include "platform/device.h"

namespace platform {
namespace {

bool null_open() { return true; }
// Leaves the reading as it was; only the result tells.
bool null_read(int32_t, JoystickReading&) { return false; }

const JoystickBackend kNull = {"none", null_open, null_read};
constexpr BackendSource<JoystickBackend> kCandidates[] = {joystick_sdl};

}  // namespace

bool joystick_read(int32_t number, JoystickReading& reading) {
  static const JoystickBackend& backend = device_choose<JoystickBackend>(
      kCandidates, kNull, "no joysticks: the joystick subsystem did not start");
  return backend.read(number, reading);
}

}  // namespace platform
