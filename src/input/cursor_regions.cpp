/*
 * Keeps the list of board regions with their cursors and sets the main window's cursor from it.
 * Regions are stored from oldest to newest, and cursor_choose searches from the end, so the order
 * of the array is the order of precedence. cursor_update applies the choice for the current mouse
 * position, and cursor_region_add shows a new region's cursor itself when the mouse is already in
 * it. Hiding is counted separately and does not touch the choice.
 */
#include "input/cursor_regions.h"

#include "board/icon.h"
#include "core/memory.h"
#include "core/run_options.h"
#include "input/mouse.h"
#include "platform/application.h"
#include "platform/input_events.h"
#include "ui/main_window.h"

using namespace values;
using namespace board;

namespace input {

CursorRegions g_cursor_regions;

namespace {

// Not owned: the handle belongs to the icon that a region holds. It is kept for comparison, so
// that cursor_update can skip a cursor that is already set.
void* g_shown = nullptr;
int32_t g_hide_count = 0;

// The empty icon stands for the standard arrow.
void* cursor_of(Icon icon) {
  return icon == IconBlock::empty_block() ? nullptr : icon_cursor_handle(icon);
}

bool contains(const CursorRegion& region, const BoardPixel& point) {
  return region.left <= point.x && point.x < region.right && region.bottom <= point.y &&
         point.y < region.top;
}

// Equal edges count as inside, so adding the same rectangle again replaces the earlier region.
bool inside(const CursorRegion& inner, const CursorRegion& outer) {
  return inner.left >= outer.left && inner.bottom >= outer.bottom && inner.right <= outer.right &&
         inner.top <= outer.top;
}

// The cursor is the main window's: the window is made for it.
void show(void* cursor) {
  g_shown = cursor;
  ui::main_window_native();
  platform::window_set_cursor(0, cursor);
}

// The run-time's own arrow of full-screen mode; the standard arrow until
// the full-screen display brings its own.
void* own_arrow() { return nullptr; }

void* make_cursor(const CursorImage& image) {
  platform::application_require(core::g_run_options.headless);
  return platform::cursor_create(image.mask, image.colour, image.hot_x, image.hot_y);
}

}  // namespace

void cursor_regions_clear() {
  CursorRegions& regions = g_cursor_regions;
  for (int32_t i = 0; i < regions.count; ++i) ValueTraits<Icon>::release(regions.items[i].icon);
  core::mem_free(regions.items);
  regions = CursorRegions{};
  g_shown = nullptr;
}

void cursor_region_add(Icon icon, int64_t left, int64_t bottom, int64_t right, int64_t top) {
  if (left >= right || bottom >= top) return;
  CursorRegions& regions = g_cursor_regions;
  CursorRegion added{left, bottom, right, top, icon, nullptr};
  // Removes covered regions in place: the survivors move down and keep their order, on which
  // precedence depends.
  int32_t kept = 0;
  for (int32_t i = 0; i < regions.count; ++i) {
    if (inside(regions.items[i], added))
      ValueTraits<Icon>::release(regions.items[i].icon);
    else
      regions.items[kept++] = regions.items[i];
  }
  regions.count = kept;
  if (regions.count == regions.capacity) {
    regions.capacity += kCursorRegionGrowth;
    regions.items = static_cast<CursorRegion*>(
        core::mem_reallocate(regions.items, regions.capacity * static_cast<int64_t>(sizeof added)));
  }
  // A removed region may have held the same icon and has already given up its reference, so the
  // caller must hold one of its own during the call.
  ValueTraits<Icon>::retain(icon);
  added.cursor = cursor_of(icon);
  regions.items[regions.count++] = added;

  const BoardFrame frame = board_frame();
  if (contains(added, board_pixel(g_mouse.client_x, g_mouse.client_y, frame)))
    show(added.cursor == nullptr && frame.full_screen ? own_arrow() : added.cursor);
}

CursorChoice cursor_choose(int32_t client_x, int32_t client_y) {
  const BoardFrame frame = board_frame();
  // The two axes treat their edges differently. With left 0 and width 640, x runs from 0 to 639;
  // with top 0 and height 480, y runs from 1 to 480.
  const bool outside = client_x < frame.left || client_x >= frame.left + frame.width ||
                       client_y <= frame.top || client_y > frame.top + frame.height;
  if (outside && !frame.full_screen) return {};
  const BoardPixel point = board_pixel(client_x, client_y, frame);
  const CursorRegions& regions = g_cursor_regions;
  for (int32_t i = regions.count - 1; i >= 0; --i) {
    if (!contains(regions.items[i], point)) continue;
    // A region with the standard arrow ends the search, so it hides the cursors of older regions
    // beneath it.
    if (regions.items[i].cursor == nullptr) break;
    return {true, regions.items[i].cursor};
  }
  if (frame.full_screen) return {true, own_arrow()};
  return {};
}

void cursor_update() {
  CursorChoice choice = cursor_choose(g_mouse.client_x, g_mouse.client_y);
  void* cursor = choice.set ? choice.cursor : nullptr;
  if (cursor != g_shown) show(cursor);
}

void* cursor_shown() { return g_shown; }

void cursor_hide() {
  // The platform is called just on the change from 0 to 1, and in cursor_show on the change back
  // to 0. After two hides, the first show leaves the cursor hidden. Each show needs an earlier
  // hide.
  if (g_hide_count++ == 0) platform::cursor_set_hidden(true);
}

void cursor_show() {
  if (--g_hide_count == 0) platform::cursor_set_hidden(false);
}

bool cursor_hidden() { return g_hide_count > 0; }

void cursor_install_maker() {
  // Starts from the makers already installed, so that those for other system objects stay in
  // place.
  IconSystemMakers makers = icon_system_makers();
  makers.make_cursor = make_cursor;
  makers.destroy_cursor = platform::cursor_destroy;
  icon_set_system_makers(makers);
}

}  // namespace input
