// A window table whose entry 0 stands for a main window of 640 x 480 client
// pixels without any system window, so that the state of program windows
// and controls can be driven and read without a display: controls made in
// it have no system control.
#pragma once

#include <gtest/gtest.h>

#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/window_table.h"

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::window_table_clear();
    ui::controls_reset();
    ui::g_main_window = ui::MainWindowState{};
    ui::g_main_window.screen = {1024, 740, 1024, 768};
    ui::g_main_window.colours = {0x000000, 0xC0C0C0, 0x101010, 0xFFFFFF};
    const int32_t main = ui::window_allocate();
    ui::WindowItem& item = ui::g_window_table.items[main];
    item.owner = -1;
    item.kind = ui::kWindowWithClose;
    item.left = 100;
    item.top = 50;
    item.width = 648;
    item.height = 510;
    item.client_width = 640;
    item.client_height = 480;
    item.may_close = 1;
    item.visible = 1;
  }

  void TearDown() override {
    for (int32_t n = ui::g_window_table.length - 1; n > 0; --n) ui::item_destroy(n);
    ui::window_table_clear();
    ui::controls_reset();
    ui::g_main_window = ui::MainWindowState{};
  }

  static ui::WindowItem& item(int32_t number) { return ui::g_window_table.items[number]; }

  // A control of the kind in the current window.
  static int32_t make(uint32_t kind) { return ui::control_new(kind, type_of(kind)); }

  static platform::ControlType type_of(uint32_t kind) {
    using platform::ControlType;
    static constexpr platform::ControlType kTypes[] = {
        platform::ControlType::push_button,
        platform::ControlType::push_button,
        platform::ControlType::push_button,
        platform::ControlType::default_button,
        platform::ControlType::icon_button,
        platform::ControlType::check_box,
        platform::ControlType::check_box3,
        platform::ControlType::radio_button,
        platform::ControlType::radio_button,
        platform::ControlType::line_edit,
        platform::ControlType::text_edit,
        platform::ControlType::group_box,
        platform::ControlType::list_box,
        platform::ControlType::combo_simple,
        platform::ControlType::combo_list,
        platform::ControlType::combo_edit,
        platform::ControlType::label_left,
        platform::ControlType::icon_box,
        platform::ControlType::picture_box,
        platform::ControlType::rich_edit,
        platform::ControlType::rich_edit_no_wrap,
        platform::ControlType::progress_bar,
        platform::ControlType::slider,
        platform::ControlType::slider_vertical,
    };
    return kTypes[kind];
  }

  // The ring of a top-level window from its first control on.
  static std::vector<int32_t> ring(int32_t window) {
    std::vector<int32_t> numbers;
    for (int32_t n = item(window).next; n != window; n = item(n).next) numbers.push_back(n);
    return numbers;
  }
};
