#include "ui/main_window.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "board/board.h"
#include "core/image.h"
#include "core/memory.h"
#include "core/run_options.h"
#include "engine/exec.h"
#include "engine/run_loop.h"
#include "platform/application.h"
#include "platform/event_loop.h"
#include "system/console.h"
#include "ui/board_window.h"
#include "ui/controls.h"
#include "ui/window_table.h"
#include "values/globals.h"
#include "values/utf8_text.h"

using namespace core;
using namespace values;
using namespace engine;
using namespace sys;

namespace ui {

MainWindowState g_main_window;

namespace {

constexpr int32_t kMainFunctionSection = core::kSectionLocal;
constexpr int32_t kCaptionId = 295;
constexpr int32_t kStatusLineId = 294;

// The client area the window is made for: the board's pixels at the zoom,
// or the size the command line fixed.
struct ClientSize {
  int32_t width;
  int32_t height;
};
ClientSize client_size_for(double zoom) {
  if (g_run_options.window_width > 0)
    return {g_run_options.window_width, g_run_options.window_height};
  Map board = g_maps.get(0);
  return {static_cast<int32_t>(std::ceil(board->width * 32 * zoom)),
          static_cast<int32_t>(std::ceil(board->height * 32 * zoom))};
}

// Cuts a pending text at its first carriage return.
void cut_at_return(Text& text) {
  int32_t cut = text_find_char(text, '\r');
  if (cut >= 0) text_set_length(text, cut);
}

void set_status_text(platform::Window* window, Text status) {
  int32_t length;
  char* utf8 = text_to_utf8(status, length);
  platform::window_status_set_text(window, utf8);
  core::mem_free(utf8);
}

// Shows or hides the status bar, growing or shrinking the window by its
// height so that the board area keeps its size.
void show_status_bar(platform::Window* window, bool visible) {
  if (platform::window_status_visible(window) == visible) return;
  platform::Rect outer = platform::window_outer_rect(window);
  const int32_t bar = platform::window_status_height(window);
  outer.height += visible ? bar : -bar;
  platform::window_status_set_visible(window, visible);
  platform::window_set_outer_rect(window, outer);
  window_update_layout(0);
}

void save_screenshot_at_end() {
  if (g_run_options.screenshot && !main_window_save_screenshot(g_run_options.screenshot))
    std::fprintf(stderr, "vorlin: cannot write the screenshot %s\n", g_run_options.screenshot);
}

// The name of the main function: the last GLOBAL declaration of a function
// whose definition is root 0 of LOCAL.
Text initial_caption() {
  const core::ProgramImage& program = core::g_image;
  if (!program.data) return text_from_chars("", 0);
  const uint8_t* items = program.section_data(core::kSectionGlobal);
  for (int32_t i = static_cast<int32_t>(program.section_count(core::kSectionGlobal)) - 1; i >= 0;
       --i) {
    const uint8_t* item = items + static_cast<size_t>(i) * sizeof(core::ProgramItem);
    int32_t data_section = core::read_i32(item + offsetof(core::ProgramItem, data_section));
    int32_t data_index = core::read_i32(item + offsetof(core::ProgramItem, data_index));
    if (data_section == kMainFunctionSection && data_index == 0) {
      int32_t name = core::read_i32(item + offsetof(core::ProgramItem, name_index));
      return text_copy(g_texts.get(name));
    }
  }
  return text_from_chars("", 0);
}

void set_title(platform::Window* window, Text caption) {
  int32_t length;
  char* utf8 = text_to_utf8(caption, length);
  platform::window_set_title(window, utf8);
  core::mem_free(utf8);
}

// What window_update_layout reads from a window, for the main window from
// its outer rectangle and the client area within it.
void take_layout(WindowItem& item, const platform::Rect& outer, platform::Rect client,
                 int32_t status_height) {
  if (item.kind == kWindowWithClose || item.kind == kWindowWithoutMenu) {
    item.left = outer.left;
    item.top = outer.top;
    item.width = outer.width;
    item.height = outer.height;
  }
  if (&item == window_item(0)) {
    g_main_window.centre_x = item.left + item.width / 2;
    g_main_window.centre_y = item.top + item.height / 2;
    client.height -= status_height;
    if (client.height < 0) client.height = 0;
    g_main_window.board_width = client.width;
    g_main_window.board_height = client.height;
  }
  item.client_width = client.width;
  item.client_height = client.height;
}

// The frame around a client area of the size given, with its top-left
// corner at (left, top).
platform::Rect framed(int32_t left, int32_t top, int32_t client_width, int32_t client_height) {
  const platform::FrameMargins& frame = kOffscreenFrame;
  return {left, top, client_width + frame.left + frame.right,
          client_height + frame.top + frame.bottom};
}

// Shows the window in the records only, when nothing reads the window
// system and it has no system window yet. The board is fitted and painted
// (into no picture) and the redraw done, as showing the system window does;
// the records then take the layout that the offscreen platform reports as
// the window shows (see kOffscreenFrame), and later refreshes the one it
// reports after (window_update_layout). A pending status text needs the
// system window at this redraw, so the window is then shown for real.
bool show_in_records() {
  MainWindowState& state = g_main_window;
  WindowItem* item = window_item(0);
  if (!state.show_in_records || !item || item->window || state.status_pending) return false;
  state.shown = true;
  const bool first = !state.shown_in_records;
  if (first) state.unframed = {item->left, item->top, item->width, item->height};
  board_window_fit();
  if (!first) return true;
  state.shown_in_records = true;
  const platform::FrameMargins& frame = kOffscreenFrame;
  take_layout(*item,
              framed(state.unframed.left - frame.left, state.unframed.top - frame.top,
                     item->client_width, item->client_height),
              {0, 0, item->client_width, item->client_height}, 0);
  return true;
}

// The system window of a window shown in the records, made now: shown and
// focused, and hidden again when it is hidden now, so that it reports what
// the records say; its client area is painted around the board as it was
// fitted and the board as last composed is sent whole (not in dialog mode,
// where the board is not drawn). Composing is left to the next redraw, as
// it would have been.
void show_late(platform::Window* window) {
  MainWindowState& state = g_main_window;
  state.showing_late = true;
  platform::window_set_visible(window, true);
  platform::window_focus(window);
  if (!state.shown) platform::window_set_visible(window, false);
  state.showing_late = false;
  const WindowItem& item = *window_item(0);
  board::board_paint(item.client_width, state.board_height, item.background_colour,
                     state.dialog_mode);
  if (!state.dialog_mode && board::g_board.prepared) board::board_send_update();
}

void caption_command() {
  Text caption;
  text_init(caption);
  engine::run_value(caption);
  main_window_set_pending_caption(caption);
  text_release(caption);
  // The console title follows at once; a window's title waits for the
  // board's redraw, which in console mode does nothing but this.
  if (g_console.mode) main_window_apply_pending_caption();
}

void caption_function(Text& result) { text_assign(result, g_main_window.pending_caption); }

void console_command() { console_toggle(); }

void status_line_command() {
  Text status;
  text_init(status);
  engine::run_value(status);
  main_window_set_pending_status(status);
  text_release(status);
}

void status_line_function(Text& result) { text_assign(result, g_main_window.pending_status); }

const engine::Translation kTranslations[] = {
    engine::params(kCaptionId, ResultKind::kCommand, caption_command,
                   engine::one_child<ResultKind::kText>()),
    engine::leaf(kCaptionId, ResultKind::kText, caption_function),
    engine::leaf(kConsoleId, ResultKind::kCommand, console_command),
    engine::params(kStatusLineId, ResultKind::kCommand, status_line_command,
                   engine::one_child<ResultKind::kText>()),
    engine::leaf(kStatusLineId, ResultKind::kText, status_line_function),
};

}  // namespace

// The screen of a headless run is imaginary: one large enough for every
// client size the command line may fix, so that the offscreen platform's
// pretended screen never limits it.
platform::ScreenMetrics main_window_screen_of_run() {
  if (g_run_options.headless)
    return {kMaxWindowSize, kMaxWindowSize, kMaxWindowSize, kMaxWindowSize};
  return platform::screen_metrics();
}

void main_window_create() {
  if (!g_run_options.headless) platform::application_require(false);
  MainWindowState& state = g_main_window;
  state.displayed_caption = initial_caption();
  text_init(state.pending_caption);
  text_init(state.displayed_status);
  text_init(state.pending_status);
  state.colours = g_run_options.headless ? kOffscreenColours : platform::system_colours();
  state.screen = main_window_screen_of_run();
  state.centre_x = state.screen.work_width / 2;
  state.centre_y = state.screen.work_height / 2;
  console_set_title(state.displayed_caption);

  int32_t number = window_allocate();
  WindowItem& item = g_window_table.items[number];
  item.owner = -1;
  item.kind = kWindowWithClose;
  text_assign(item.text, state.displayed_caption);
  item.text_colour = state.colours.button_text;
  item.background_colour = state.colours.button_face;
  item.visible = 1;
  item.frame = 1;
  item.caption_bar = 1;
  item.resizable = 1;
  item.may_close = 1;
  // A window not yet shown has no frame: its client area is the whole
  // rectangle.
  const platform::Rect outer = main_window_rect(state.remembered_zoom);
  take_layout(item, outer, {0, 0, outer.width, outer.height}, 0);
  state.native_on_need = true;
  state.show_in_records = g_run_options.headless && !g_run_options.screenshot;
  board_window_attach();
  engine::run_loop_set_hook(engine::RunLoopHook::kCloseMainWindow, main_window_send_close);
}

platform::Window* main_window_native() {
  WindowItem* item = window_item(0);
  if (!item || item->window || !g_main_window.native_on_need) return item ? item->window : nullptr;
  platform::application_require(g_run_options.headless);
  int32_t length;
  char* title = text_to_utf8(g_main_window.displayed_caption, length);
  const platform::Rect outer =
      g_main_window.shown_in_records
          ? g_main_window.unframed
          : platform::Rect{item->left, item->top, item->width, item->height};
  item->window = platform::window_create(title, outer);
  core::mem_free(title);
  platform::window_set_number(item->window, 0);
  platform::window_set_procedure(window_procedure);
  platform::window_set_sizing_procedure(main_window_snap_sizing);
  // Every control lies in this window or in a program window it owns.
  platform::control_set_procedure(control_notify);
  if (g_main_window.shown_in_records)
    show_late(item->window);
  else
    window_update_layout(0);
  return item->window;
}

platform::Window* item_system_window(const WindowItem& item) {
  return &item == window_item(0) ? main_window_native() : item.window;
}

namespace {

// Shows the window in the state, the board fitted and painted once: a
// window shown for the first time has no picture until the window system
// sizes it as it shows it, and that resize fits the board and paints the
// window (the window procedure); before, only what the window's size and
// layout depend on is set. A window shown again gets no resize, and is
// fitted right after.
void show_fitted(platform::Window* window, const platform::ShowState* state) {
  g_main_window.shown = true;
  board_window_fit_layout();
  g_main_window.fit_due = true;
  if (state) platform::window_set_show_state(window, *state);
  platform::window_set_visible(window, true);
  if (g_main_window.fit_due) board_window_fit();
}

}  // namespace

void main_window_show() {
  if (g_main_window.shown || show_in_records()) return;
  platform::Window* window = main_window_native();
  if (!window) return;
  show_fitted(window, nullptr);
  platform::window_focus(window);
}

void main_window_show_as(platform::ShowState state) {
  if (g_main_window.shown) return;
  platform::Window* window = main_window_native();
  if (!window) return;
  show_fitted(window, &state);
  if (state != platform::ShowState::minimized) platform::window_focus(window);
}

void main_window_refit() {
  if (g_main_window.full_screen) return;
  platform::Window* window = main_window_native();
  if (!window) return;
  const platform::Rect normal = platform::window_normal_rect(window);
  g_main_window.centre_x = normal.left + normal.width / 2;
  g_main_window.centre_y = normal.top + normal.height / 2;
  platform::window_set_normal_rect(window, main_window_rect(g_main_window.remembered_zoom));
}

void main_window_hide() {
  WindowItem* item = window_item(0);
  if (!item || !g_main_window.shown) return;
  // A window shown in the records only has no system window to hide.
  if (item->window) platform::window_set_visible(item->window, false);
  g_main_window.shown = false;
}

platform::Rect main_window_rect(double zoom) {
  const MainWindowState& state = g_main_window;
  auto limit = [](int32_t& v, int32_t screen) {
    if (v > screen) v = screen;
  };
  auto [width, height] = client_size_for(zoom);
  limit(width, state.screen.screen_width);
  limit(height, state.screen.screen_height);

  WindowItem* item = window_item(0);
  platform::Window* window = item ? item->window : nullptr;
  // A window not made yet has no frame.
  const platform::FrameMargins frame =
      window ? platform::window_frame_margins(window) : platform::FrameMargins{};
  width += frame.left + frame.right;
  height += frame.top + frame.bottom;
  if (window && platform::window_status_visible(window))
    height += platform::window_status_height(window);
  limit(width, state.screen.screen_width);
  limit(height, state.screen.screen_height);

  platform::Rect outer{state.centre_x - width / 2, state.centre_y - height / 2, width, height};
  if (outer.left < 0) outer.left = 0;
  if (outer.top < 0) outer.top = 0;
  return outer;
}

void window_update_layout(int32_t number) {
  WindowItem* item = window_item(number);
  if (!item) return;
  // The records of a main window not made yet are what it would report:
  // those it has, or once it has been shown, the frame where the client area
  // was (see kOffscreenFrame).
  if (!item->window) {
    const MainWindowState& state = g_main_window;
    if (number == 0 && state.shown_in_records)
      take_layout(
          *item,
          framed(state.unframed.left, state.unframed.top, item->client_width, item->client_height),
          {0, 0, item->client_width, item->client_height}, 0);
    return;
  }
  platform::Window* window = item->window;
  const int32_t bar = number == 0 && platform::window_status_visible(window)
                          ? platform::window_status_height(window)
                          : 0;
  take_layout(*item, platform::window_outer_rect(window), platform::window_client_rect(window),
              bar);
}

void main_window_set_pending_caption(Text caption) {
  text_assign(g_main_window.pending_caption, caption);
  g_main_window.caption_pending = true;
}

void main_window_apply_pending_caption() {
  MainWindowState& state = g_main_window;
  if (!state.caption_pending) return;
  state.caption_pending = false;
  cut_at_return(state.pending_caption);
  if (!text_equal(state.pending_caption, state.displayed_caption))
    main_window_show_caption(state.pending_caption);
}

void main_window_snap_sizing(int32_t number, platform::Rect& outer, int32_t edge) {
  WindowItem* item = window_item(number);
  if (number != 0 || !item || g_main_window.dialog_mode) return;
  const platform::Rect now = platform::window_outer_rect(item->window);
  const platform::Rect client = platform::window_client_rect(item->window);
  const int32_t bar = platform::window_status_visible(item->window)
                          ? platform::window_status_height(item->window)
                          : 0;
  const board::OuterRect snapped = board::board_snap_sizing(
      {outer.left, outer.top, outer.left + outer.width, outer.top + outer.height}, edge,
      now.width - client.width, now.height - client.height, bar, g_main_window.full_screen);
  outer = {snapped.left, snapped.top, snapped.right - snapped.left, snapped.bottom - snapped.top};
}

void main_window_set_pending_status(Text status) {
  text_assign(g_main_window.pending_status, status);
  g_main_window.status_pending = true;
}

void main_window_apply_pending_status() {
  MainWindowState& state = g_main_window;
  if (!state.status_pending) return;
  state.status_pending = false;
  cut_at_return(state.pending_status);
  platform::Window* window = main_window_native();
  if (!window) return;
  const bool empty = text_length(state.pending_status) == 0;
  if (empty || state.full_screen) show_status_bar(window, false);
  if (!text_equal(state.pending_status, state.displayed_status)) {
    text_assign(state.displayed_status, state.pending_status);
    set_status_text(window, state.displayed_status);
  }
  if (!empty && !state.full_screen) show_status_bar(window, true);
}

bool main_window_save_screenshot(const char* path) {
  const WindowItem* current = window_item(g_main_window.current_window);
  platform::Window* window = current ? item_system_window(*current) : main_window_native();
  return window && platform::window_save_client_png(window, path);
}

void main_window_show_caption(Text caption) {
  MainWindowState& state = g_main_window;
  text_assign(state.displayed_caption, caption);
  if (WindowItem* item = window_item(0)) {
    // A window not made yet takes the caption when it is made.
    if (item->window) set_title(item->window, state.displayed_caption);
    text_assign(item->text, state.displayed_caption);
    item->text_valid = 1;
  }
  console_set_title(state.displayed_caption);
}

void main_window_destroy() {
  // The windows of the program and the controls go first: they are the
  // main window's children in the window system.
  for (int32_t n = g_window_table.length - 1; n > 0; --n) ui::item_destroy(n);
  ui::controls_reset();
  if (WindowItem* item = window_item(0); item && item->window)
    platform::window_destroy(item->window);
  window_table_clear();
  for (Text* text : {&g_main_window.displayed_caption, &g_main_window.pending_caption,
                     &g_main_window.displayed_status, &g_main_window.pending_status})
    if (*text) text_release(*text);
  g_main_window = MainWindowState{};
}

void console_toggle() {
  if (g_console.mode) {
    console_mode_off();
    main_window_show();
    return;
  }
  main_window_hide();
  console_mode_on();
}

void main_window_send_close() {
  if (window_valid(0)) window_procedure(0, platform::WindowEvent::close);
}

bool window_procedure(int32_t number, platform::WindowEvent event) {
  WindowItem* item = window_item(number);
  if (!item) return false;
  switch (event) {
    case platform::WindowEvent::close:
      if (!item->may_close) {
        g_main_window.close_request = true;
        return true;
      }
      if (number != 0) {
        ui::item_destroy(number);
        return true;
      }
      platform::quit_post();
      return true;
    case platform::WindowEvent::moved:
      if (number != 0 || !g_main_window.showing_late) window_update_layout(number);
      return true;
    case platform::WindowEvent::resized:
      if (number != 0)
        window_update_layout(number);
      else if (!g_main_window.showing_late)
        board_window_fit();
      return true;
    case platform::WindowEvent::display_changed:
      if (!g_main_window.full_screen) g_main_window.screen = main_window_screen_of_run();
      return false;
    case platform::WindowEvent::activated:
      // The window that was active before the run-time is the window
      // system's to remember on this platform.
      return false;
  }
  return false;
}

void register_main_window_translations() {
  engine::add_translations(kTranslations);
  engine::run_loop_set_hook(engine::RunLoopHook::kSaveScreenshot, save_screenshot_at_end);
  register_board_window_hooks();
}

}  // namespace ui
