#include "app/startup.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/loader.h"
#include "app/out_of_memory.h"
#include "app/translation_modules.h"
#include "board/board.h"
#include "board/palette.h"
#include "core/image.h"
#include "core/memory.h"
#include "core/process_constants.h"
#include "core/stack_limit.h"
#include "engine/compiler.h"
#include "engine/run_loop.h"
#include "expressions/numeric.h"
#include "input/input_script.h"
#include "input/mouse.h"
#include "input/window_input.h"
#include "platform/audio_output.h"
#include "platform/device.h"
#include "system/command_line.h"
#include "system/console.h"
#include "system/files.h"
#include "system/language_setting.h"
#include "ui/main_window.h"
#include "values/globals.h"
#include "values/language.h"

using namespace core;
using namespace values;
using namespace engine;
using namespace expressions;
using namespace board;
using namespace ui;
using namespace sys;

namespace app {

namespace {

constexpr const char* kSelfExecutable = "/proc/self/exe";
constexpr int32_t kEnglishId = 9;

constexpr const char* kUsage =
    "usage: vorlin [OPTIONS] PROGRAM [ARGUMENTS...]\n"
    "Runs the program image PROGRAM: a raw image, or an executable that carries one.\n"
    "\n"
    "  --language ID   language of the program's texts (a language id, 0 for the locale's);\n"
    "                  else VORLIN_LANGUAGE, the Language= line of\n"
    "                  $XDG_CONFIG_HOME/vorlin/vorlin.conf or /etc/vorlin.conf, else the locale\n"
    "  --headless      no window on the screen; time passes without waiting\n"
    "  --max-ticks N   end the run after N time ticks\n"
    "  --input FILE    replay the input script FILE (keys, typing, mouse, joysticks)\n"
    "  --window WxH    the main window's client area in pixels (headless: 640x480)\n"
    "  --screenshot FILE.png  write the main window's client area there when the run ends\n"
    "  --audio-out FILE\n"
    "                  write the sound into the WAV file FILE instead of to a device\n"
    "  --help          show this text\n"
    "  --              end of the options\n"
    "\n"
    "VORLIN_HEADLESS=1, VORLIN_MAX_TICKS=N, VORLIN_INPUT=FILE and VORLIN_AUDIO_OUT=FILE set\n"
    "the same options from the environment, also for executables that carry their own\n"
    "program and hand it all their arguments.\n";

bool bad_command_line(StartRequest& request, const char* format, const char* word) {
  return core::fail(request.error, format, word);
}

// What each option that takes a value needs, for the message when it is the
// last word.
struct ValueOption {
  const char* name;
  const char* value;
};
constexpr ValueOption kValueOptions[] = {
    {"--language", "a language id"}, {"--max-ticks", "a number of ticks"},
    {"--input", "an input file"},    {"--window", "WIDTHxHEIGHT in pixels"},
    {"--screenshot", "a file name"}, {"--audio-out", "a file name"},
};

// What the option word needs when it takes a value, else null.
const char* value_of_option(const char* word) {
  for (const ValueOption& option : kValueOptions)
    if (std::strcmp(word, option.name) == 0) return option.value;
  return nullptr;
}

// "--name VALUE" or "--name=VALUE": the value, advancing i past it, or null.
const char* option_value(int argc, char** argv, int& i, const char* name) {
  size_t n = std::strlen(name);
  if (std::strncmp(argv[i], name, n) != 0) return nullptr;
  if (argv[i][n] == '=') return argv[i] + n + 1;
  if (argv[i][n] == 0 && i + 1 < argc) return argv[++i];
  return nullptr;
}

[[noreturn]] void startup_failure(const char* file, const char* what) {
  std::fprintf(stderr, "vorlin: %s: %s\n", file, what);
  shutdown(core::kExitCannotStart);
}

// Maps and checks the image; never returns when that fails.
void locate_image(const StartRequest& request) {
  core::Problem problem;
  core::MappedFile file;
  const uint8_t* start = nullptr;
  size_t size = 0;
  if (!core::map_file(request.image_path, file, problem) ||
      !core::find_image(file.data, file.size, start, size, problem) ||
      !core::check_image(start, size, core::g_image, problem))
    startup_failure(request.image_path, problem.text);
}

// VORLIN_HEADLESS=1, VORLIN_MAX_TICKS=N, VORLIN_INPUT, VORLIN_AUDIO_OUT and
// VORLIN_SCREENSHOT (a file each): the run options for executables
// that carry their program (their arguments all belong to the program) and
// for scripts. A malformed value is ignored.
void environment_options(RunOptions& options) {
  const char* headless = std::getenv("VORLIN_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0) options.headless = true;
  const char* ticks = std::getenv("VORLIN_MAX_TICKS");
  if (ticks && *ticks >= '0' && *ticks <= '9') {
    char* end;
    long long n = std::strtoll(ticks, &end, 10);
    if (*end == 0) options.max_ticks = n;
  }
  const char* input = std::getenv("VORLIN_INPUT");
  if (input && *input) options.input_script = input;
  const char* audio_out = std::getenv("VORLIN_AUDIO_OUT");
  if (audio_out && *audio_out) options.audio_out = audio_out;
  const char* screenshot = std::getenv("VORLIN_SCREENSHOT");
  if (screenshot && *screenshot) options.screenshot = screenshot;
}

// "WxH" with both from 1 to kMaxWindowSize.
bool parse_window_size(const char* value, RunOptions& options) {
  char* end;
  long width = std::strtol(value, &end, 10);
  if (end == value || (*end != 'x' && *end != 'X')) return false;
  const char* rest = end + 1;
  long height = std::strtol(rest, &end, 10);
  if (end == rest || *end != 0 || *value < '0' || *value > '9' || *rest < '0' || *rest > '9')
    return false;
  if (width < 1 || height < 1 || width > kMaxWindowSize || height > kMaxWindowSize) return false;
  options.window_width = static_cast<int32_t>(width);
  options.window_height = static_cast<int32_t>(height);
  return true;
}

}  // namespace

input::BoardFrame shown_board_frame() {
  const board::Board& shown = board::g_board;
  input::BoardFrame frame;
  frame.left = shown.offset_x;
  frame.top = shown.offset_y;
  frame.width = shown.display_width;
  frame.height = shown.display_height;
  frame.zoom = shown.zoom;
  frame.full_screen = g_main_window.full_screen;
  return frame;
}

bool parse_command_line(int argc, char** argv, const char* self_path, StartRequest& request) {
  if (self_path && core::carries_image(self_path)) {
    request.image_path = self_path;
    request.carried = true;
    request.program_argc = argc;
    request.program_argv = argv;
    environment_options(request.options);
    return true;
  }
  environment_options(request.options);
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    const char* word = argv[i];
    const char* value;
    if (std::strcmp(word, "--") == 0) {
      ++i;
      break;
    } else if (std::strcmp(word, "--help") == 0) {
      request.help = true;
      return true;
    } else if (std::strcmp(word, "--headless") == 0) {
      request.options.headless = true;
    } else if ((value = option_value(argc, argv, i, "--language"))) {
      int32_t id;
      if (!parse_language_id(value, id))
        return bad_command_line(request, "--language needs a language id, not \"%s\"", value);
      request.language = value;
    } else if ((value = option_value(argc, argv, i, "--max-ticks"))) {
      char* end;
      long long ticks = std::strtoll(value, &end, 10);
      if (*value < '0' || *value > '9' || *end != 0)
        return bad_command_line(request, "--max-ticks needs a number of ticks, not \"%s\"", value);
      request.options.max_ticks = ticks;
    } else if ((value = option_value(argc, argv, i, "--input"))) {
      request.options.input_script = value;
    } else if ((value = option_value(argc, argv, i, "--window"))) {
      if (!parse_window_size(value, request.options))
        return bad_command_line(request, "--window needs WIDTHxHEIGHT in pixels, not \"%s\"",
                                value);
    } else if ((value = option_value(argc, argv, i, "--screenshot"))) {
      request.options.screenshot = value;
    } else if ((value = option_value(argc, argv, i, "--audio-out"))) {
      if (*value == 0) return bad_command_line(request, "--audio-out needs a file name%s", "");
      request.options.audio_out = value;
    } else if (const char* value_kind = value_of_option(word)) {
      // The option is the last word: option_value takes any word after it.
      return core::fail(request.error, "%s needs %s", word, value_kind);
    } else {
      return bad_command_line(request, "unknown option %s", word);
    }
  }
  if (i >= argc) return bad_command_line(request, "%sno PROGRAM given", "");
  request.image_path = argv[i];
  request.program_argc = argc - i;
  request.program_argv = argv + i;
  return true;
}

namespace {

// Start-up in its fixed order, the run and shutdown; never returns.
int run_vorlin(int argc, char** argv) {
  StartRequest request;
  if (!parse_command_line(argc, argv, kSelfExecutable, request)) {
    std::fprintf(stderr, "vorlin: %s\n%s", request.error.text, kUsage);
    shutdown(core::kExitCannotStart);
  }
  if (request.help) {
    std::fputs(kUsage, stdout);
    shutdown(0);
  }
  g_run_options = request.options;
  platform::device_set_headless(request.options.headless);
  // A screenshot's relative path is the caller's: the run moves to the
  // program's directory before the path is used.
  static char screenshot[PATH_MAX];
  if (g_run_options.screenshot && g_run_options.screenshot[0] != '/' &&
      getcwd(screenshot, sizeof screenshot)) {
    size_t n = std::strlen(screenshot);
    std::snprintf(screenshot + n, sizeof screenshot - n, "/%s", g_run_options.screenshot);
    g_run_options.screenshot = screenshot;
  }
  if (g_run_options.headless && g_run_options.window_width == 0) {
    g_run_options.window_width = kHeadlessWindowWidth;
    g_run_options.window_height = kHeadlessWindowHeight;
  }
  if (request.options.audio_out && !platform::audio_out_file_start(request.options.audio_out)) {
    std::fprintf(stderr, "vorlin: %s: cannot be written\n", request.options.audio_out);
    shutdown(core::kExitCannotStart);
  }
  // Messages about a carried image name the executable, not /proc.
  char self[PATH_MAX];
  if (request.carried && realpath(kSelfExecutable, self)) request.image_path = self;

  // The system code page follows the locale's language; the English row
  // takes it over for Central European, Greek, Turkish and Arabic pages.
  char locale_name[16];
  locale_language(locale_name, sizeof locale_name);
  apply_system_code_page(code_page_of(locale_name));

  int32_t row = language_row_of_id(user_language_id(request.language, kSystemConfigFile));
  g_language.startup_row = row >= 0 ? row : kEnglishRow;
  select_language(g_language.startup_row);

  if (!core::mem_start()) shutdown(core::kExitOutOfMemory);
  // A script that cannot be replayed as written ends the run before it
  // starts, as a bad option does.
  char script_error[512];
  if (request.options.input_script &&
      !input::script_load(request.options.input_script, script_error, sizeof script_error)) {
    std::fprintf(stderr, "vorlin: %s\n", script_error);
    shutdown(core::kExitCannotStart);
  }
  g_random_seed = random_seed_now();
  random_set_seed(g_random_seed);
  set_floating_point_mode();
  palette_set_damage_handler([] { shutdown(core::kExitCannotStart); });
  build_factorials();
  // The program's own file is the one its image came from.
  command_line_start(request.program_argv, request.program_argc, request.image_path);

  locate_image(request);
  load_program_image();
  register_builtin_translations();
  engine::compile_program(g_global_items, g_local_items, g_program_items);
  files_start(request.image_path);

  main_window_create();
  input::mouse_set_board_frame_source(shown_board_frame);
  if (!g_run_options.headless) input::window_input_connect();
  if (g_language.current_id != kEnglishId) activate_keyboard_layout();
  engine::run_loop();
  shutdown(static_cast<int>(g_command_line.return_code));
}

}  // namespace

int vorlin_main(int argc, char** argv) {
  core::mem_set_failure_handler(out_of_memory_exit);
  return core::stack_limit_run(run_vorlin, argc, argv);
}

void shutdown(int code) {
  console_flush();
  // Pending bytes of the write file reach it however the process ends (the
  // out-of-memory exit included); should that close itself end in here
  // again, the second pass goes straight on to the exit.
  static bool closing_files = false;
  if (!closing_files) {
    closing_files = true;
    files_close();
  }
  // The heap is not released block by block: the process ends here and the
  // kernel takes its memory back at once.
  std::fflush(nullptr);
  _exit(code);
}

KeyboardLayoutNames activate_keyboard_layout() {
  KeyboardLayoutNames layouts;
  int32_t v = g_language.current_id;
  do {
    std::snprintf(layouts.names[layouts.count++], sizeof layouts.names[0], "%08X",
                  static_cast<uint32_t>(v));
    v += 1024;
  } while (v < 7168 && layouts.count < 8);
  return layouts;
}

void language_switch(int32_t id) {
  int32_t row = language_row_of_id(id);
  select_language(row >= 0 ? row : g_language.startup_row);
  activate_keyboard_layout();

  // The texts of the new language by text number, then every buffer element
  // that still holds a program text takes its new text.
  int32_t count = static_cast<int32_t>(core::g_image.section_count(core::kSectionText));
  struct Collected {
    Text* texts;
    int32_t n;
  } collected{core::mem_allocate_array<Text>(count), 0};
  load_texts(
      [](Text text, void* context) {
        auto* c = static_cast<Collected*>(context);
        c->texts[c->n++] = text;
      },
      &collected);
  for (int32_t i = g_texts.count - 1; i >= 0; --i) {
    int32_t number = g_texts[i]->number;
    if (number >= 0 && number < count) g_texts.set(i, collected.texts[number]);
  }
  // A caption that is a program text follows the language at once.
  Text caption = g_main_window.displayed_caption;
  if (caption && caption->number >= 0 && caption->number < count) {
    main_window_set_pending_caption(collected.texts[caption->number]);
    main_window_apply_pending_caption();
  }
  for (int32_t t = 0; t < count; ++t) text_release(collected.texts[t]);
  core::mem_free(collected.texts);
}

}  // namespace app
