// Reading what the screen shows. Only where the window system lets a program
// read the screen (X11) does this give the desktop; elsewhere (Wayland, the
// offscreen platform) there is nothing to read and the caller takes what its
// own window shows instead.
#pragma once

#include <cstdint>

namespace platform {

// True when screen_read can read the screen.
bool screen_readable();

// The width x height pixels of the screen from (x, y) (screen pixels) as
// 0x00RRGGBB, rows from the top; black where the rectangle leaves the screen.
// False, with nothing written, when the screen cannot be read.
bool screen_read(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* pixels);

}  // namespace platform
