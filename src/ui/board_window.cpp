/*
 * Joins the board to the main window, which is entry 0 of the window table. The board sends its
 * pixels and fills through a sink of two functions, and both look the window up at each call, so
 * they do nothing while there is none. Fitting lays out the board area and zooms the board into
 * it; painting and the redraw follow. A new map takes the longest path: the board is prepared, the
 * window resized if the size differs, everything marked dirty, then fitted and redrawn.
 */
#include "ui/board_window.h"

#include <array>

#include "board/board.h"
#include "board/palette.h"
#include "engine/run_loop.h"
#include "engine/variables.h"
#include "system/console.h"
#include "ui/full_screen.h"
#include "ui/main_window.h"
#include "ui/window_table.h"
#include "values/globals.h"

using namespace values;
using namespace board;
using namespace sys;

namespace ui {

namespace {

constexpr uint32_t kBlack = 0;

// The palette's colours as the window's picture stores them.
const uint32_t* display_colours() {
  // Built once, on the first call, as opaque words with red above green above blue: red 255, green
  // 128, blue 0 gives 0xFFFF8000.
  static const auto kColours = [] {
    std::array<uint32_t, kPaletteSize> colours{};
    for (int i = 0; i < kPaletteSize; ++i) {
      const PaletteEntry& e = kStandardPalette[i];
      colours[i] = 0xFF000000u | uint32_t{e.red} << 16 | uint32_t{e.green} << 8 | e.blue;
    }
    return colours;
  }();
  return kColours.data();
}

platform::Window* main_platform_window() {
  WindowItem* item = window_item(0);
  return item ? item->window : nullptr;
}

void draw_on_main_window(int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint8_t* const* rows, const int32_t* columns) {
  if (platform::Window* window = main_platform_window())
    platform::window_draw_indices(window, x, y, width, height, rows, columns, display_colours());
}

void fill_on_main_window(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  if (platform::Window* window = main_platform_window())
    platform::window_fill(window, x, y, width, height, colour);
}

constexpr board::ScreenSink kMainWindowScreen = {draw_on_main_window, fill_on_main_window};

}  // namespace

void board_window_attach() { board::board_set_screen(&kMainWindowScreen); }

void board_window_redraw() {
  if (g_console.mode) {
    main_window_apply_pending_caption();
    return;
  }
  if (!g_main_window.shown) {
    main_window_show();
    return;
  }
  const bool dialog = g_main_window.dialog_mode;
  // The flag is read once above, so composing and sending are either both done or both left out.
  if (!dialog) board::board_compose();
  main_window_apply_pending_caption();
  main_window_apply_pending_status();
  if (!dialog) board::board_send_update();
  engine::run_loop_redraw_countdown = 4;
}

namespace {

// The board area's layout and the zoom that fits the board into it.
WindowItem* fit_area() {
  WindowItem* item = window_item(0);
  if (!item) return nullptr;
  MainWindowState& state = g_main_window;
  window_update_layout(0);
  board::board_fit_area(state.board_width, state.board_height, state.full_screen);
  // A window shown in the records only (no system window) is a normal one.
  if (!state.full_screen &&
      (!item->window || platform::window_show_state(item->window) == platform::ShowState::normal))
    state.remembered_zoom = board::g_board.zoom;
  return item;
}

}  // namespace

void board_window_fit() {
  WindowItem* item = fit_area();
  if (!item) return;
  MainWindowState& state = g_main_window;
  // Cleared only once entry 0 is known to exist; without it the flag stays as it was.
  state.fit_due = false;
  // Full-screen mode paints around the board in black, as a display does.
  const uint32_t colour = state.full_screen ? kBlack : item->background_colour;
  board::board_paint(item->client_width, state.board_height, colour, state.dialog_mode);
  // Painting happens either way; the redraw, which composes the board, waits until the board is
  // prepared.
  if (board::g_board.prepared) board_window_redraw();
}

void board_window_fit_layout() {
  // fit_area stands first in the test for its effects: the zoom is set even when the board is not
  // prepared and the texts stay pending.
  if (!fit_area() || !board::g_board.prepared) return;
  main_window_apply_pending_caption();
  if (!g_console.mode) main_window_apply_pending_status();
}

void board_window_dialog_mode_changed() {
  if (!g_main_window.shown) return;
  // The redraw skips the board while dialog mode lasts, so on the way out all of it counts as
  // changed.
  if (!g_main_window.dialog_mode) board::board_mark_all_dirty();
  board_window_fit();
}

void board_window_map_assigned(int32_t old_width, int32_t old_height) {
  board::board_prepare();
  const Map map = g_maps.get(0);
  // Replacing a map of 32 by 20 cells with another of 32 by 20 skips this. Otherwise the window is
  // resized before the fit below, which works from its new size.
  if (map->width != old_width || map->height != old_height) {
    main_window_refit();
    full_screen_board_changed();
  }
  board::board_update_all();
  // Marked before the fit, because the fit ends in the redraw that sends what is dirty.
  board::board_mark_all_dirty();
  board_window_fit();
}

void register_board_window_hooks() {
  engine::run_loop_set_hook(engine::RunLoopHook::kRedraw, board_window_redraw);
  engine::set_board_map_hook(board_window_map_assigned);
}

}  // namespace ui
