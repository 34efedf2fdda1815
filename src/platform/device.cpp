/*
 * Keeps the process-wide headless flag, false until set, for choosing back-ends.
 */
#include "platform/device.h"

namespace platform {

namespace {
bool g_headless = false;
}

void device_set_headless(bool headless) { g_headless = headless; }

bool device_headless() { return g_headless; }

}  // namespace platform
