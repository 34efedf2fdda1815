// Mouse cursors over parts of the board. The program lays regions of the
// unscaled board over each other, each with an icon as its cursor; where
// the mouse is, the last region that contains it decides the cursor. A new
// region removes the regions that lie wholly inside it.
#pragma once

#include <cstdint>

#include "board/icon.h"

namespace input {

// Regions grow by this many entries at a time.
constexpr int32_t kCursorRegionGrowth = 64;

// A rectangle in unscaled board pixels, y counted upwards, right and top
// exclusive. The region keeps a reference to its icon, whose block holds
// the cursor made from it, so that the cursor lives as long as the region.
struct CursorRegion {
  int64_t left, bottom, right, top;
  values::Icon icon;
  void* cursor;  // the system cursor; null for the standard arrow
};

struct CursorRegions {
  CursorRegion* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
};

extern CursorRegions g_cursor_regions;

// Releases every region.
void cursor_regions_clear();

// Adds a region with the icon's cursor (the empty icon stands for the
// standard arrow); an empty rectangle changes nothing. When the mouse is in
// the new region, its cursor is shown at once.
void cursor_region_add(values::Icon icon, int64_t left, int64_t bottom, int64_t right, int64_t top);

// The cursor for a point of the current window's client area: set is false
// when the window's own cursor (the arrow) applies.
struct CursorChoice {
  bool set = false;
  void* cursor = nullptr;
};
CursorChoice cursor_choose(int32_t client_x, int32_t client_y);

// Chooses the cursor for the mouse position and shows it on the main
// window; the window system asks for this whenever the mouse moves there.
void cursor_update();

// The cursor last shown on the main window (null: the standard arrow).
void* cursor_shown();

// Hiding and showing the mouse cursor nest: it is visible while every hide
// has been matched by a show.
void cursor_hide();
void cursor_show();
bool cursor_hidden();

// Makes system cursors from icons through the platform layer.
void cursor_install_maker();

}  // namespace input
