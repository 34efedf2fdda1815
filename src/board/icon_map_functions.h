// The icon and map functions of programs: the handlers and the compiler
// entries that give their parameters.
#pragma once

#include <cstdint>

namespace engine {
struct Translation;
}  // namespace engine

namespace board {

// Registers the icon functions (icon_none, icon_blank, map_icon and the
// colour of an item's icon) and the map functions (map_copy, map_new, sizes,
// values and flags of cells).
void register_icon_translations();
void register_map_translations();

// The compiler entries of the icon functions that read the board or the
// windows (background_icon, window_icon): parameters only, with no handler
// until the module that owns that state copies the entry, sets its handler
// and registers the copy. nullptr for any other identifier.
const engine::Translation* icon_domain_entry(int32_t id);

}  // namespace board
