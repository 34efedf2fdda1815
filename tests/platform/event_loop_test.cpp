// The dispatch of window events in virtual time.
#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/application.h"
#include "platform/window.h"

namespace {

int g_activations = 0;

bool count_activations(int32_t, platform::WindowEvent event) {
  if (event == platform::WindowEvent::activated) ++g_activations;
  return false;
}

// In virtual time the window system's own events wait for every 32nd
// dispatch, which keeps the loops' periodic checks cheap. A change that the
// run-time makes to a window queues such events, so the next dispatch
// delivers them: a program that shows and hides its window without waiting
// cannot pile them up.
TEST(VirtualTimeDispatch, AWindowChangeMakesTheNextDispatchDeliverTheWindowSystemsEvents) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::application_start("vorlin", true);
  platform::timer_set_virtual(true);
  platform::window_set_procedure(count_activations);
  platform::Window* window = platform::window_create("changes", {0, 0, 200, 100});
  ASSERT_NE(window, nullptr);
  platform::window_set_number(window, 0);
  // The first dispatch of the process would be a cheap one.
  platform::window_set_visible(window, true);
  platform::window_focus(window);
  platform::events_dispatch();
  EXPECT_EQ(g_activations, 1);
  platform::window_set_procedure(nullptr);
  platform::window_destroy(window);
  platform::timer_set_virtual(false);
}

}  // namespace
