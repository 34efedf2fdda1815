// A headless run that shows no window, no dialog and no picture never starts
// the windowing application, nor one whose shown main window nothing reads: the programs below take
// the road of `vorlin --headless` in this process (load, compile, main window, run loop), each in a
// fresh child process, which ends with 0 only when the application was never started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/loader.h"
#include "app/startup.h"
#include "app/translation_modules.h"
#include "board/palette.h"
#include "core/image.h"
#include "core/memory.h"
#include "core/process_constants.h"
#include "core/run_options.h"
#include "engine/compiler.h"
#include "engine/run_loop.h"
#include "input/mouse.h"
#include "platform/application.h"
#include "platform/device.h"
#include "support/vorlin_process.h"
#include "system/command_line.h"
#include "ui/main_window.h"
#include "ui/window_table.h"

namespace {

struct Program {
  const char* name;
  const char* source;
  bool starts_application;
};

const Program kPrograms[] = {
    {"console", "languages en\nfunction main\n  body\n    console\n    console_out \"hi\\n\"\n",
     false},
    // Many ticks of computing in console mode, with a caption and a status
    // text, which a window would show.
    {"computing",
     "languages en\nglobal\n  real n = 0\nfunction main\n  body\n    console\n"
     "    caption \"Counting\"\n    status_line \"busy\"\n    while\n      while_cond\n"
     "        <\n          real n\n          20000\n      while_body\n        real n\n"
     "          +\n            real n\n            1\n    console_out\n      caption\n",
     false},
    // Ends before the board's first redraw would show the window.
    {"quick",
     "languages en\nglobal\n  real n = 0\nfunction main\n  body\n"
     "    caption \"Quick\"\n    real n\n      +\n        2\n        3\n",
     false},
    // Shows its window, which nothing reads: only the records show it.
    {"shown", "languages en\nfunction main\n  body\n    wait 10\n", false},
    // The check itself: a status bar in the shown window needs the system
    // window, which starts the application.
    {"status",
     "languages en\nfunction main\n  body\n    wait 2\n    status_line \"busy\"\n    wait 2\n",
     true},
};

// The road of a headless run; the exit code says whether the application
// was started.
[[noreturn]] void run_headless(const std::string& image) {
  platform::device_set_headless(true);
  if (!core::mem_start() || !board::palette_start()) _exit(3);
  core::set_floating_point_mode();
  core::build_factorials();
  const char* words[] = {image.c_str()};
  sys::command_line_start(words, 1, image.c_str());
  core::g_run_options.headless = true;
  core::g_run_options.window_width = core::kHeadlessWindowWidth;
  core::g_run_options.window_height = core::kHeadlessWindowHeight;
  core::Problem problem;
  core::MappedFile file;
  const uint8_t* start = nullptr;
  size_t size = 0;
  if (!core::map_file(image.c_str(), file, problem) ||
      !core::find_image(file.data, file.size, start, size, problem) ||
      !core::check_image(start, size, core::g_image, problem))
    _exit(4);
  app::load_program_image();
  app::register_builtin_translations();
  engine::compile_program(app::g_global_items, app::g_local_items, app::g_program_items);
  ui::main_window_create();
  input::mouse_set_board_frame_source(app::shown_board_frame);
  engine::run_loop();
  const bool made = ui::window_item(0)->window != nullptr;
  _exit(platform::application_started() ? (made ? 1 : 2) : 0);
}

TEST(WindowingStart, OnlyARunThatShowsAWindowStartsTheApplication) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test_support::TempDir dir;
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const std::string image = test_support::build_program(dir, program.name, program.source);
    ASSERT_FALSE(image.empty());
    // 1: started with the main window's system window, 2: without it.
    EXPECT_EXIT(run_headless(image), ::testing::ExitedWithCode(program.starts_application ? 1 : 0),
                "");
  }
}

}  // namespace
