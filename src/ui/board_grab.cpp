#include "ui/board_grab.h"

#include <cmath>

#include "board/board.h"
#include "board/drawing.h"
#include "board/drawing_functions.h"
#include "core/memory.h"
#include "engine/exec.h"
#include "engine/run_loop.h"
#include "platform/screen_grab.h"
#include "ui/main_window.h"
#include "ui/window_table.h"

using namespace engine;

namespace ui {

namespace {

constexpr int32_t kBoardGrabId = 133;
// Ticks for the screen to settle once the window is hidden.
constexpr int32_t kSettleTicks = 9;

// Reads the screen where the window is hidden from it; false when the
// screen cannot be read.
bool read_screen(platform::Window* window, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t* pixels) {
  if (!platform::screen_readable() || g_main_window.full_screen) return false;
  int32_t origin_x, origin_y;
  platform::window_client_origin(window, origin_x, origin_y);
  const bool shown = platform::window_visible(window);
  if (shown) {
    platform::window_set_visible(window, false);
    engine::run_loop_wait_ticks(kSettleTicks);
  }
  const bool read = platform::screen_read(origin_x + x, origin_y + y, width, height, pixels);
  if (shown) platform::window_set_visible(window, true);
  return read;
}

}  // namespace

void board_grab() {
  WindowItem* item = window_item(0);
  const board::Board& b = board::g_board;
  if (!item || !b.prepared || b.width <= 0 || b.height <= 0) return;
  // The board's own size, centred on the board as it is displayed.
  const int32_t x = b.offset_x + static_cast<int32_t>(std::nearbyint((b.zoom - 1) * b.width / 2));
  const int32_t y = b.offset_y + static_cast<int32_t>(std::nearbyint((b.zoom - 1) * b.height / 2));
  uint32_t* pixels = core::mem_allocate_array<uint32_t>(std::ptrdiff_t{b.width} * b.height);
  platform::Window* window = main_window_native();
  if (!read_screen(window, x, y, b.width, b.height, pixels))
    platform::window_read_client(window, x, y, b.width, b.height, pixels);
  board::draw_screen_picture(board::background_canvas(), pixels, b.width, b.height);
  core::mem_free(pixels);
}

namespace {

const engine::Translation kTranslations[] = {
    engine::leaf(kBoardGrabId, ResultKind::kCommand, board_grab),
};

}  // namespace

void register_board_grab_translations() { engine::add_translations(kTranslations); }

}  // namespace ui
