// board_grab: the screen under the board copied into the board's background
// layer.
#pragma once

namespace ui {

// Copies the rectangle of the board's size centred on the displayed board
// into the background layer, each pixel as its nearest palette index. Where
// the window system lets a program read the screen (X11) the screen is read,
// the main window hidden for 9 ticks meanwhile so that what lies under it
// shows; elsewhere (Wayland, the offscreen platform), and in full-screen
// mode, the main window's own picture is read.
void board_grab();

// Registers board_grab.
void register_board_grab_translations();

}  // namespace ui
