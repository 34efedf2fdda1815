/*
 * Checks how the window table hands out, frees and clears its entries, without making any system
 * window. The table is one global, so the fixture clears it before and after each test; that is
 * why numbers start at 0 in each.
 */
#include "ui/window_table.h"

#include <gtest/gtest.h>

#include <vector>

using namespace values;
using namespace ui;

namespace {

class WindowTableTest : public ::testing::Test {
 protected:
  void SetUp() override { window_table_clear(); }
  void TearDown() override { window_table_clear(); }
};

TEST_F(WindowTableTest, GrowsByFortyAndHandsOutNumbersInOrder) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < 41; ++i) numbers.push_back(window_allocate());
  for (int i = 0; i < 41; ++i) EXPECT_EQ(numbers[i], i);
  // The 41st entry forces a second growth step. Number 41 then lies inside the array but is not in
  // use, while 80 is the first past its end; both must be invalid.
  EXPECT_EQ(g_window_table.length, 2 * kWindowTableGrowth);
  EXPECT_EQ(g_window_table.used, 41);
  EXPECT_TRUE(window_valid(40));
  EXPECT_FALSE(window_valid(41));
  EXPECT_FALSE(window_valid(80));
  EXPECT_FALSE(window_valid(-1));
}

TEST_F(WindowTableTest, FreedEntriesAreReusedLastFreedFirst) {
  for (int i = 0; i < 5; ++i) window_allocate();
  window_free(1);
  window_free(3);
  window_free(3);  // no longer in use: ignored
  EXPECT_EQ(g_window_table.used, 3);
  EXPECT_EQ(window_item(3), nullptr);
  // Had the repeated free of 3 been accepted, 3 could be handed out twice. Number 5 comes only
  // once no freed entry is left.
  EXPECT_EQ(window_allocate(), 3);
  EXPECT_EQ(window_allocate(), 1);
  EXPECT_EQ(window_allocate(), 5);
}

TEST_F(WindowTableTest, NewEntryIsClearedWithARingOfItsOwn) {
  int32_t first = window_allocate();
  WindowItem* item = window_item(first);
  Text t = text_from_chars("old caption");
  text_assign(item->text, t);
  text_release(t);
  item->may_close = 1;
  item->event = 1;
  window_free(first);

  int32_t again = window_allocate();
  // The checks below mean something only if the very entry that was filled in comes back.
  ASSERT_EQ(again, first);
  item = window_item(again);
  EXPECT_EQ(text_length(item->text), 0);
  EXPECT_EQ(item->previous, again);
  EXPECT_EQ(item->next, again);
  EXPECT_EQ(item->window, nullptr);
  EXPECT_FALSE(item->may_close);
  EXPECT_FALSE(item->event);
}

}  // namespace
