// What the board display's files share among themselves and nobody else
// uses: each file keeps working storage that board_prepare() and
// board_release() manage.
#pragma once

namespace board {

// board_display.cpp: the scaling tables for the current board and display
// sizes (scaling off when they are equal), and their release.
void rebuild_scaling();
void release_scaling();

// board_compose.cpp: the working lists of the composition.
void release_compose_work();

}  // namespace board
