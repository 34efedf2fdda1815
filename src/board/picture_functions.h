// The picture functions of programs and the colour numbers: the handlers
// and the compiler entries that give their parameters.
#pragma once

#include <cstdint>

namespace board {

// Registers the picture functions (picture_blank, mirrors, resize,
// brightness, rotate, mask, map_picture, icon_picture), the picture sizes
// and the colour numbers colour_rgb and colour_brightness.
void register_picture_translations();

}  // namespace board
