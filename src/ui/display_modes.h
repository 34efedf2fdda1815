// Display modes for full-screen mode. The window systems of Linux have no
// 8-bit modes to switch to, so full-screen mode is emulated: a mode is a
// size of the classic 8-bit displays (or the screen's own) that the board
// is fitted into as if the display had that size; the platform shows that
// picture on the real screen as large as it fits, its aspect kept.
#pragma once

#include <cstdint>

namespace ui {

struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

constexpr int32_t kMaxDisplayModes = 128;
// Modes are offered with widths and heights in this range.
constexpr int32_t kModeSizeLow = 128;
constexpr int32_t kModeSizeHigh = 8192;

struct ModeList {
  DisplayMode modes[kMaxDisplayModes];
  int32_t count = 0;
};

// The modes of a screen of the given size: the classic sizes from 640 x 480
// to 1600 x 1200 that fit on it, and its own size, each kept only within
// 128 ... 8192 and once, sorted by width, then height.
ModeList display_modes(int32_t screen_width, int32_t screen_height);

// The mode for a board of cells_across x cells_up icons: the first that
// holds it unscaled, else the largest; {0, 0} when there is no mode.
DisplayMode display_mode_for_board(const ModeList& list, int32_t cells_across, int32_t cells_up);

}  // namespace ui
