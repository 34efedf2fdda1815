// The main window's system window, made on first need, takes what the
// program set before it: a caption applied in console mode becomes its
// title.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/window_qt.h"
#include "system/console.h"
#include "ui/main_window_fixture.h"
#include "values/text.h"

using namespace ui;

namespace {

TEST_F(MainWindowTest, ACaptionAppliedBeforeTheWindowIsMadeBecomesItsTitle) {
  console_toggle();
  values::Text caption = values::text_from_chars("Level 2\rpress a key");
  main_window_set_pending_caption(caption);
  values::text_release(caption);
  main_window_apply_pending_caption();
  ASSERT_EQ(window_item(0)->window, nullptr);
  EXPECT_EQ(platform::window_widget(main_window())->windowTitle(), QStringLiteral("Level 2"));
  EXPECT_FALSE(platform::window_widget(main_window())->isVisible());
  sys::console_reset();
}

}  // namespace
