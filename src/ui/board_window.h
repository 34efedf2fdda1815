// The board in the main window: the redraw as the run calls it, fitting the
// board to the window's board area and painting the window around it, and
// what a new board map does to the window. The board itself (board/) knows
// no window; it sends its pixels to the screen sink installed here.
#pragma once

#include <cstdint>

namespace ui {

// Makes the main window's picture the board's screen (main window creation
// calls it).
void board_window_attach();

// The redraw of the run: in console mode only the pending caption is
// applied; before the main window has been shown it is shown (which fits
// the board and paints the window); otherwise the board is composed (not in
// dialog mode), the pending caption and status text are applied, the update
// rectangle is sent, and the redraw countdown is set to 4.
void board_window_redraw();

// Fits the board to the main window's board area and paints the window:
// what a change of the client size does. The zoom is remembered while the
// window is neither maximized nor minimized nor full-screen.
void board_window_fit();

// What fitting does besides painting: the board area's layout and the zoom,
// and (once the board is prepared) the pending caption and status text. For
// a window about to be shown for the first time, which has no picture yet.
void board_window_fit_layout();

// Dialog mode has begun or ended: the main window is painted afresh, without
// the board or with all of it.
void board_window_dialog_mode_changed();

// The board map has been assigned (its size in cells before is given): the
// board takes the new map, a window for a board of another size is resized
// around its centre, and everything is drawn afresh.
void board_window_map_assigned(int32_t old_width, int32_t old_height);

// Installs the redraw and the board map's assignment in the run.
void register_board_window_hooks();

}  // namespace ui
