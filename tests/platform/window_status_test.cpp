// The status bar of a window of the run-time's class on the offscreen
// platform: made only when a text or a visible bar asks for it, then laid
// along the bottom edge of the window's size at that time, under the
// controls made before it.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QWidget>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "platform/window_qt.h"

namespace {

class WindowStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::application_require(true);
    window = platform::window_create("status", {10, 10, 300, 200});
    ASSERT_NE(window, nullptr);
    platform::window_set_visible(window, true);
    settle();
  }
  void TearDown() override { platform::window_destroy(window); }

  static void settle() {
    for (int i = 0; i < 4; ++i) platform::events_dispatch();
  }
  QWidget* widget() const { return platform::window_widget(window); }
  QStatusBar* bar() const { return widget()->findChild<QStatusBar*>(); }

  platform::Window* window = nullptr;
};

TEST_F(WindowStatus, AWindowThatNeverShowsTheBarHasNone) {
  platform::window_set_outer_rect(window, {10, 10, 320, 240});
  platform::window_status_set_visible(window, false);
  settle();
  EXPECT_FALSE(platform::window_status_visible(window));
  EXPECT_EQ(bar(), nullptr);
}

TEST_F(WindowStatus, ABarShownLateLiesAlongTheBottomUnderEarlierControls) {
  platform::Control* button =
      platform::control_create(window, platform::ControlType::push_button, 1);
  ASSERT_NE(button, nullptr);
  platform::control_set_visible(button, true);
  // Resized while there is no bar: the bar takes the size it is shown at.
  platform::window_set_outer_rect(window, {10, 10, 320, 240});
  settle();
  const QSize client = widget()->size();
  platform::control_set_rect(button, {0, client.height() - 10, 50, 10});

  platform::window_status_set_text(window, "Level 1");
  EXPECT_FALSE(platform::window_status_visible(window));
  platform::window_status_set_visible(window, true);
  settle();
  ASSERT_NE(bar(), nullptr);
  EXPECT_TRUE(platform::window_status_visible(window));
  const int32_t height = platform::window_status_height(window);
  EXPECT_GT(height, 0);
  EXPECT_EQ(bar()->geometry(), QRect(0, client.height() - height, client.width(), height));
  // Where both lie, the control is on top.
  QWidget* at = widget()->childAt(5, client.height() - 5);
  ASSERT_NE(at, nullptr);
  EXPECT_TRUE(at == platform::control_widget(button) ||
              platform::control_widget(button)->isAncestorOf(at));

  platform::window_status_set_visible(window, false);
  EXPECT_FALSE(platform::window_status_visible(window));
  platform::control_destroy(button);
}

}  // namespace
