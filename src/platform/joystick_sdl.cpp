// The joysticks through SDL's joystick subsystem (the module vorlin-sdl).
#include <SDL.h>

#include "platform/joystick.h"

namespace platform {
namespace {

constexpr int kSlots = 4;
constexpr int kButtons = 4;

// The device behind each joystick number, while it is plugged in.
SDL_Joystick* g_slots[kSlots] = {};

bool held_by_other_slot(SDL_JoystickID id, int slot) {
  for (int other = 0; other < kSlots; ++other)
    if (other != slot && g_slots[other] && SDL_JoystickInstanceID(g_slots[other]) == id)
      return true;
  return false;
}

bool free_device(int index, int slot) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  return id >= 0 && !held_by_other_slot(id, slot);
}

// Joystick n is the system's n-th device. When that one already serves
// another number (devices renumber as they come and go), n takes the first
// device that serves none; while there are fewer than n + 1 devices, n has
// none.
SDL_Joystick* attach(int slot) {
  const int count = SDL_NumJoysticks();
  if (slot >= count) return nullptr;
  int chosen = free_device(slot, slot) ? slot : -1;
  for (int index = 0; chosen < 0 && index < count; ++index)
    if (free_device(index, slot)) chosen = index;
  return chosen < 0 ? nullptr : SDL_JoystickOpen(chosen);
}

bool sdl_open() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  // Readings are taken when the program asks; nothing needs the events.
  SDL_JoystickEventState(SDL_IGNORE);
  return true;
}

bool sdl_read(int32_t number, JoystickReading& reading) {
  if (number < 0 || number >= kSlots) return false;
  // Takes the devices' new state, and finds devices plugged in or out.
  SDL_JoystickUpdate();
  SDL_Joystick*& joystick = g_slots[number];
  if (joystick && !SDL_JoystickGetAttached(joystick)) {
    SDL_JoystickClose(joystick);
    joystick = nullptr;
  }
  if (!joystick) joystick = attach(number);
  if (!joystick) return false;
  reading = JoystickReading{};
  const int axes = SDL_JoystickNumAxes(joystick);
  for (int axis = 0; axis < kJoystickAxes && axis < axes; ++axis) {
    reading.minimum[axis] = SDL_JOYSTICK_AXIS_MIN;
    reading.maximum[axis] = SDL_JOYSTICK_AXIS_MAX;
    reading.position[axis] = SDL_JoystickGetAxis(joystick, axis);
  }
  const int buttons = SDL_JoystickNumButtons(joystick);
  for (int button = 0; button < kButtons && button < buttons; ++button)
    if (SDL_JoystickGetButton(joystick, button)) reading.buttons |= 1u << button;
  return true;
}

const JoystickBackend kSdl = {"SDL", sdl_open, sdl_read};

}  // namespace

const JoystickBackend* joystick_sdl() { return &kSdl; }

}  // namespace platform
