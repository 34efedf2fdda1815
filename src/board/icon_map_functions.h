// The icon and map functions of programs: the handlers and the compiler
// entries that give their parameters.
#pragma once

#include <cstdint>

namespace board {

// Registers the icon functions (icon_none, icon_blank, map_icon and the
// colour of an item's icon) and the map functions (map_copy, map_new, sizes,
// values and flags of cells).
void register_icon_translations();
void register_map_translations();

}  // namespace board
