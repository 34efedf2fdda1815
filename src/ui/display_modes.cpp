/*
 * Candidate sizes pass through one filter into a fixed array that is sorted once at the end; the
 * lookup for a board relies on that order to find its mode in a single pass.
 */
#include "ui/display_modes.h"

#include <algorithm>

namespace ui {

namespace {

constexpr DisplayMode kClassicModes[] = {{640, 480},  {800, 600},   {1024, 768}, {1152, 864},
                                         {1280, 960}, {1280, 1024}, {1600, 1200}};

bool in_range(int32_t size) { return size >= kModeSizeLow && size <= kModeSizeHigh; }

void offer(ModeList& list, DisplayMode mode) {
  if (list.count >= kMaxDisplayModes || !in_range(mode.width) || !in_range(mode.height)) return;
  for (int32_t i = 0; i < list.count; ++i)
    if (list.modes[i] == mode) return;
  list.modes[list.count++] = mode;
}

}  // namespace

ModeList display_modes(int32_t screen_width, int32_t screen_height) {
  ModeList list;
  for (DisplayMode mode : kClassicModes)
    if (mode.width <= screen_width && mode.height <= screen_height) offer(list, mode);
  // A screen of 1024 x 768 is in the list already, and offer then drops the repeat.
  offer(list, {screen_width, screen_height});
  std::sort(list.modes, list.modes + list.count, [](const DisplayMode& a, const DisplayMode& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return list;
}

DisplayMode display_mode_for_board(const ModeList& list, int32_t cells_across, int32_t cells_up) {
  if (list.count == 0) return {};
  // In 64 bits the products cannot overflow. A board of 40 x 32 cells needs 1280 x 1024 and passes
  // over 1280 x 960.
  const int64_t width = int64_t{cells_across} * 32, height = int64_t{cells_up} * 32;
  for (int32_t i = 0; i < list.count; ++i)
    if (list.modes[i].width >= width && list.modes[i].height >= height) return list.modes[i];
  return list.modes[list.count - 1];
}

}  // namespace ui
