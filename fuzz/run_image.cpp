// Fuzzes the whole road of a program as `vorlin --headless` takes it:
// locating, checking and loading the image, compiling it and running it in
// virtual time until it ends or the tick limit ends it. Any input must be
// refused or run to its end, never crash, overflow or read out of bounds.
//
// The runs stay in a sandbox: every drive but C: and Z: is removed and those
// two are directories of their own (each run starts in Z:'s root, and paths
// never climb above a drive's root), temporary files go there too,
// the external-program identifiers compile to nothing, and the console has
// no streams. Every input starts from the same state: the program's blocks
// are released, the main window is made afresh, the random seed is fixed.
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/loader.h"
#include "app/startup.h"
#include "app/translation_modules.h"
#include "board/palette.h"
#include "core/image.h"
#include "core/memory.h"
#include "core/process_constants.h"
#include "core/run_options.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "engine/identifiers.h"
#include "engine/run_loop.h"
#include "expressions/numeric.h"
#include "input/input_functions.h"
#include "input/mouse.h"
#include "platform/device.h"
#include "system/command_line.h"
#include "system/console.h"
#include "system/files.h"
#include "system/paths.h"
#include "ui/main_window.h"

using namespace core;
using namespace engine;
using namespace expressions;
using namespace board;
using namespace ui;
using namespace sys;
using namespace app;

namespace {

// Enough for loops, waits and recursion to reach the run loop a few times.
constexpr int64_t kMaxTicks = 8;

// Identifiers whose handlers reach outside the sandbox.
constexpr const char* kUnsafeIdentifiers[] = {"exec", "exec_wait"};

std::string make_directory(const std::string& path) {
  mkdir(path.c_str(), 0700);
  return path;
}

std::string g_sandbox;
std::string g_sandbox_z;

void remove_sandbox() {
  nftw(
      g_sandbox.c_str(),
      [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

void enter_sandbox() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorlin-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  g_sandbox = pattern;
  std::atexit(remove_sandbox);
  const std::string z = make_directory(pattern + "/z");
  const std::string c = make_directory(pattern + "/c");
  const std::string temporary = make_directory(z + "/tmp");
  setenv("TMPDIR", temporary.c_str(), 1);
  g_sandbox_z = z;
  for (char letter = 'A'; letter <= 'Z'; ++letter) sys::set_drive_root(letter, nullptr);
  sys::set_drive_root('C', c.c_str());
  sys::set_drive_root('Z', z.c_str());
}

void remove_unsafe_translations() {
  register_builtin_translations();
  for (const char* name : kUnsafeIdentifiers) {
    const int32_t id = identifier_by_name(name);
    if (id < 0) std::abort();
    for (int k = 0; k < kResultKindCount; ++k)
      engine::replace_translation(id, static_cast<ResultKind>(k), nullptr);
  }
}

void silence_console() {
  console_reset();
  g_console.streams_known = true;
}

// What the run leaves behind that the next input must not see.
void end_run() {
  main_window_destroy();
  engine::run_loop_paused = false;
  silence_console();
  files_reset();
  input::input_reset();
  unload_program_image();
}

}  // namespace

// The font configuration library keeps the fonts that a program's texts
// looked up for the life of the process; that is not the run-time's memory
// to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // A reader that has gone away must not end the fuzzer.
  signal(SIGPIPE, SIG_IGN);
  platform::device_set_headless(true);
  if (!core::mem_start() || !palette_start()) std::abort();
  set_floating_point_mode();
  build_factorials();
  static const char* const kWords[] = {"fuzz.vor"};
  command_line_start(kWords, 1, "fuzz.vor");
  enter_sandbox();
  remove_unsafe_translations();
  silence_console();
  g_run_options.headless = true;
  g_run_options.max_ticks = kMaxTicks;
  g_run_options.window_width = kHeadlessWindowWidth;
  g_run_options.window_height = kHeadlessWindowHeight;
  input::mouse_set_board_frame_source(shown_board_frame);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* start;
  size_t image_size;
  core::Problem problem;
  if (!core::find_image(data, size, start, image_size, problem)) return 0;
  if (!core::check_image(start, image_size, core::g_image, problem)) return 0;
  // The run starts in Z:'s root whatever the last one left; libFuzzer's own
  // paths stay relative to the directory it was started in.
  const int started_in = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (started_in < 0 || chdir(g_sandbox_z.c_str()) != 0) std::abort();
  load_program_image();
  engine::compile_program(g_global_items, g_local_items, g_program_items);
  random_set_seed(1);
  main_window_create();
  engine::run_loop();
  end_run();
  if (fchdir(started_in) != 0) std::abort();
  close(started_in);
  return 0;
}
