/*
 * Hands out and takes back numbered entries of one growing array. window_allocate pops the head of
 * the free list, and window_free pushes a number back, so the number freed last is reused first.
 * The in_use bytes alone tell live entries from free ones.
 */
#include "ui/window_table.h"

#include <cstring>

#include "core/memory.h"
#include "fonts/fonts.h"

using namespace values;

namespace ui {

WindowTable g_window_table;

namespace {

// A free entry keeps the number of the next free entry in its first word.
int32_t next_free(int32_t number) {
  int32_t next;
  std::memcpy(&next, &g_window_table.items[number], sizeof next);
  return next;
}

void set_next_free(int32_t number, int32_t next) {
  std::memcpy(&g_window_table.items[number], &next, sizeof next);
}

// Adds 40 free entries, chained in ascending order in front of the old head.
void grow() {
  WindowTable& table = g_window_table;
  int32_t first = table.length;
  int32_t length = first + kWindowTableGrowth;
  // The array may move here, so a WindowItem pointer must not be kept across window_allocate;
  // numbers stay good.
  table.items = static_cast<WindowItem*>(
      core::mem_reallocate(table.items, static_cast<std::ptrdiff_t>(length) * sizeof(WindowItem)));
  table.in_use = static_cast<uint8_t*>(core::mem_reallocate(table.in_use, length));
  std::memset(table.in_use + first, 0, kWindowTableGrowth);
  for (int32_t n = first; n < length - 1; ++n) set_next_free(n, n + 1);
  // On the first growth entry 39 links to -1 and the head becomes 0, so the first number given out
  // is 0.
  set_next_free(length - 1, table.free_head);
  table.free_head = first;
  table.length = length;
}

}  // namespace

int32_t window_allocate() {
  WindowTable& table = g_window_table;
  if (table.free_head < 0) grow();
  int32_t number = table.free_head;
  // The link must be read before the memset below wipes it.
  table.free_head = next_free(number);
  table.in_use[number] = 1;
  WindowItem& item = table.items[number];
  std::memset(&item, 0, sizeof item);
  text_init(item.text);
  item.icon = ValueTraits<Icon>::empty();
  ValueTraits<Icon>::retain(item.icon);
  item.picture = ValueTraits<Picture>::empty();
  ValueTraits<Picture>::retain(item.picture);
  item.previous = number;
  item.next = number;
  ++table.used;
  return number;
}

void window_free(int32_t number) {
  // Also stops a second release, which would link the entry to itself.
  if (!window_valid(number)) return;
  WindowTable& table = g_window_table;
  WindowItem& item = table.items[number];
  text_release(item.text);
  ValueTraits<Icon>::release(item.icon);
  ValueTraits<Picture>::release(item.picture);
  fonts::font_release(item.font);
  // Overwrites the window pointer, the entry's first word.
  set_next_free(number, table.free_head);
  table.free_head = number;
  table.in_use[number] = 0;
  --table.used;
}

void window_table_clear() {
  WindowTable& table = g_window_table;
  for (int32_t n = table.length - 1; n >= 0; --n) window_free(n);
  core::mem_free(table.items);
  core::mem_free(table.in_use);
  // Restores free_head to -1, so a later window_allocate grows afresh.
  table = WindowTable{};
}

}  // namespace ui
