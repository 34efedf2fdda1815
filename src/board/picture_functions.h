// The picture functions of programs and the colour numbers: the handlers
// and the compiler entries that give their parameters.
#pragma once

#include <cstdint>

namespace engine {
struct Translation;
}  // namespace engine

namespace board {

// Registers the picture functions (picture_blank, mirrors, resize,
// brightness, rotate, mask, map_picture, icon_picture), the picture sizes
// and the colour numbers colour_rgb and colour_brightness.
void register_picture_translations();

// The compiler entries of the picture functions that read the board or the
// windows (board_picture, window_picture): parameters only, with no handler
// until the module that owns that state copies the entry, sets its handler
// and registers the copy. nullptr for any other identifier.
const engine::Translation* picture_domain_entry(int32_t id);

}  // namespace board
