#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/application.h"

namespace platform {
namespace {

bool headless_platform(const char* name) {
  return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "minimal") == 0;
}

// Before the application exists the environment tells whether a box could
// be seen, so that a run without a display prints its error without opening
// the Qt module.
bool display_named() {
  const char* forced = std::getenv("QT_QPA_PLATFORM");
  if (forced && headless_platform(forced)) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

void error_box(const char* title, const char* message) {
  // Without the Qt module the box answers false as well.
  if ((application_started() || display_named()) && error_box_show(title, message)) return;
  std::fprintf(stderr, "%s: %s\n", title, message);
  std::fflush(stderr);
}

}  // namespace platform
