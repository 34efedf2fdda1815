/*
 * Plays the input of a user from a text script: keys, typed text, mouse, joysticks, clicks on
 * controls and answers to dialogs. script_load reads a file for script_parse, which checks it line
 * by line and replaces g_script only when the whole text is right. script_deliver_due then plays
 * the events whose tick has come, while script_answer hands the answer events of the same list to
 * the dialogs through an index of its own. Both compare with run_loop_tick_count and rely on ticks
 * that do not fall along the list. script_unload gives the joystick reader and the dialogs back.
 */
#include "input/input_script.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/memory.h"
#include "engine/run_loop.h"
#include "input/cursor_regions.h"
#include "input/dialog_keys.h"
#include "input/joystick.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "values/code_page.h"

using namespace platform;
using namespace ui;

using namespace core;
using namespace values;
using namespace engine;

namespace input {

namespace {

// Ticks beyond any run (about 1,700 years of ticks); a larger one is a
// mistake in the script.
constexpr int64_t kMaxTick = 1'000'000'000'000;
// Mouse positions in board units.
constexpr double kMaxPosition = 1e6;
// Scripts are written by hand or by tests; anything larger is not one.
constexpr long kMaxFileSize = 64L << 20;

// The order matters: is_joystick and is_answer below test ranges of it. A new verb placed after
// dialog_button would count as an answer.
enum class Verb : uint8_t {
  key_down,
  key_up,
  key_press,
  type,
  mouse_move,
  mouse_down,
  mouse_up,
  mouse_click,
  mouse_double_click,
  focus,
  joystick_plug,
  joystick_unplug,
  joystick_axis,
  joystick_button,
  control_click,
  control_type,
  control_choose,
  window_close,
  dialog_button,
  dialog_text,
  dialog_file,
  dialog_find,
  dialog_cancel,
};

bool is_joystick(Verb verb) { return verb >= Verb::joystick_plug && verb <= Verb::joystick_button; }
// Answers wait for the dialogs they answer; they are not played.
bool is_answer(Verb verb) { return verb >= Verb::dialog_button; }

// One flat record serves all verbs, and each verb fills only the fields it needs. It holds no
// pointers, so the list can be moved in memory when it grows.
struct Event {
  int64_t tick = 0;
  Verb verb = Verb::key_down;
  int32_t a = 0;  // key code, mouse button, focus gained, joystick, window or button number
  int32_t b = 0;  // joystick axis or button, button pressed, the find dialog's choices
  // It also holds 1 or 0 for a joystick button pressed or released, and the row or value of
  // control_choose.
  double x = 0;   // position in board units; the axis value
  double y = 0;
  // When false, play leaves the mouse where an earlier event put it.
  bool positioned = false;
  // An offset and not a pointer, because the text store may move each time it grows.
  int32_t text = 0;  // typed text: offset and length in the text store
  int32_t text_length = 0;
};

// 0 is left free for no button, which is what a mouse move passes to send_mouse.
constexpr int32_t kLeft = 1;
constexpr int32_t kRight = 2;

// The joysticks a script plugs in: raw positions over 0 ... 65535 on each
// axis, as a device reports them.
constexpr int32_t kRawMaximum = 65535;
// The starting position 32768 is the middle, the same value that raw_position gives for an axis at
// 0.
struct ScriptJoystick {
  bool plugged = false;
  int32_t position[platform::kJoystickAxes] = {32768, 32768, 32768};
  uint32_t buttons = 0;
};

// Owns the two buffers, but a copy shares them and nothing frees them by itself. Of two copies
// only one may be passed to release.
struct Script {
  Event* events = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  // The decoded texts of the events, one after another without terminators; null until the first
  // one is added.
  char* texts = nullptr;
  int32_t text_size = 0;
  int32_t text_capacity = 0;
  // The next event to play. Answers are stepped over here too, without being used up: next_answer
  // moves on its own.
  int32_t next = 0;
  int32_t next_answer = 0;  // the first answer that no dialog has taken
  bool loaded = false;
  bool uses_joysticks = false;
  // What the script's user holds.
  uint8_t keys_down[256] = {};
  double mouse_x = 0;
  double mouse_y = 0;
  bool left_held = false;
  bool right_held = false;
  ScriptJoystick joysticks[kJoystickCount];
};

// The script being played; with none loaded it is an empty Script whose count is 0.
Script g_script;

void release(Script& script) {
  core::mem_free(script.events);
  core::mem_free(script.texts);
  // Besides dropping the freed pointers, this forgets the held keys, the buttons, the joysticks
  // and both indices.
  script = Script{};
}

// ---- Reading a line ----

struct Line {
  // The line is not terminated by a NUL, so each read has to be checked against end.
  const char* p;
  const char* end;
  const char* reason = nullptr;  // set by the first failure
  // reason may point into this buffer, so a Line must not be copied once it has failed.
  char detail[160] = {};

  // Returns false, so that a parser can fail and return in one statement. The first reason is
  // kept, as it is the one nearest to the mistake.
  bool fail(const char* why) {
    if (!reason) reason = why;
    return false;
  }
  // The format must take the word as "%.*s", a length and a pointer, because words are views into
  // the script without a terminator.
  bool fail_word(const char* format, std::string_view word) {
    if (reason) return false;
    // Cutting the word leaves room in detail for the message around it.
    if (word.size() > 60) word = word.substr(0, 60);
    std::snprintf(detail, sizeof detail, format, static_cast<int>(word.size()), word.data());
    reason = detail;
    return false;
  }
  void skip_spaces() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  }
  bool at_end() {
    skip_spaces();
    // A "#" starts a comment only where a new word could begin; inside a word it is an ordinary
    // character.
    return p == end || *p == '#';
  }
  // An empty word means that the line is used up, which callers report as a missing argument.
  std::string_view word() {
    skip_spaces();
    const char* start = p;
    while (p < end && *p != ' ' && *p != '\t' && *p != '\r') ++p;
    return {start, static_cast<size_t>(p - start)};
  }
};

bool parse_integer(std::string_view word, int64_t& value) {
  // Eighteen digits fit into 64 bits, so the conversion below cannot overflow. Signs are refused
  // as well: "-1" and "+1" are not integers here.
  if (word.empty() || word.size() > 18) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  std::from_chars(word.data(), word.data() + word.size(), value);
  return true;
}

// A decimal number with "." as its point: [-]digits[.digits] or [-].digits.
bool parse_number(std::string_view word, double& value) {
  size_t i = word.size() > 0 && word[0] == '-' ? 1 : 0;
  size_t digits = 0, point = 0;
  for (size_t j = i; j < word.size(); ++j) {
    // A second point falls through to the failure, and so do letters: "-.5" passes, "1.2.3" and
    // "1e5" do not. Without this loop from_chars would also take exponents, "inf" and "nan".
    if (word[j] >= '0' && word[j] <= '9')
      ++digits;
    else if (word[j] == '.' && ++point == 1)
      continue;
    else
      return false;
  }
  if (digits == 0 || word.size() > 40) return false;
  auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  return result.ec == std::errc() && std::isfinite(value);
}

bool number_argument(Line& line, double& value, double limit, const char* what) {
  std::string_view word = line.word();
  if (word.empty()) return line.fail(what);
  if (!parse_number(word, value)) return line.fail_word("\"%.*s\" is not a number", word);
  // The limit holds on both sides and is itself allowed: with 1.0, both -1 and 1 pass.
  if (value < -limit || value > limit) return line.fail_word("%.*s is out of range", word);
  return true;
}

// A whole number from low to high.
bool integer_in(Line& line, int64_t low, int64_t high, int32_t& value, const char* missing,
                const char* out_of_range) {
  std::string_view word = line.word();
  int64_t n;
  if (word.empty()) return line.fail(missing);
  // One message covers a word that is no number and a number outside the range.
  if (!parse_integer(word, n) || n < low || n > high) return line.fail_word(out_of_range, word);
  // Callers must keep low and high within 32 bits, or the cast would change the number.
  value = static_cast<int32_t>(n);
  return true;
}

bool joystick_number(Line& line, int32_t& value) {
  return integer_in(line, 0, kJoystickCount - 1, value, "a joystick number is missing",
                    "\"%.*s\" is not a joystick number from 0 to 3");
}

// One of the words given, by its index.
template <size_t N>
bool choice(Line& line, const char* const (&words)[N], int32_t& index, const char* what) {
  std::string_view word = line.word();
  if (word.empty()) return line.fail(what);
  for (size_t i = 0; i < N; ++i)
    if (word == words[i]) {
      // The index is set only on success, so a caller must not read it after a failure.
      index = static_cast<int32_t>(i);
      return true;
    }
  return line.fail_word("unexpected \"%.*s\"", word);
}

// A key: a vk_* name of the vocabulary, or a code from 1 to 255.
bool key_argument(Line& line, Event& event) {
  std::string_view word = line.word();
  if (word.empty()) return line.fail("a key is missing");
  int64_t code;
  if (parse_integer(word, code)) {
    // The upper limit keeps the code within the 256 entries of keys_down.
    if (code < 1 || code > 255) return line.fail_word("key code %.*s is not from 1 to 255", word);
    event.a = static_cast<int32_t>(code);
    return true;
  }
  event.a = key_code_by_name(word);
  // 0 is the answer for an unknown name, which is why 0 is not accepted as a number above either.
  if (event.a == 0) return line.fail_word("unknown key \"%.*s\"", word);
  return true;
}

void append_text(Script& script, const char* bytes, int32_t n) {
  if (script.text_size + n > script.text_capacity) {
    // The capacity starts at 256 and doubles until the bytes fit: with 250 bytes held, 10 more
    // need 260 and the store grows to 512. A decoded text is not longer than its source, so the
    // store stays within the size of the script.
    int32_t capacity = script.text_capacity ? script.text_capacity : 256;
    while (capacity < script.text_size + n) capacity *= 2;
    script.texts = static_cast<char*>(core::mem_reallocate(script.texts, capacity));
    script.text_capacity = capacity;
  }
  std::memcpy(script.texts + script.text_size, bytes, static_cast<size_t>(n));
  script.text_size += n;
}

// Callers have already ruled out surrogates and numbers above 0x10FFFF, so four bytes are enough.
void append_utf8(Script& script, uint32_t c) {
  char out[4];
  int32_t n;
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    n = 1;
  } else if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    n = 2;
  } else if (c < 0x10000) {
    // Six bits go into each following byte: 0x20AC becomes E2 82 AC.
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    n = 3;
  } else {
    out[0] = static_cast<char>(0xF0 | c >> 18);
    out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    n = 4;
  }
  append_text(script, out, n);
}

// A quoted text in UTF-8 with the escapes \" \\ \n \r \t \b \e and \u{HEX}.
bool text_argument(Line& line, Script& script, Event& event) {
  line.skip_spaces();
  if (line.p == line.end || *line.p != '"') return line.fail("a quoted text is missing");
  ++line.p;
  // The text is decoded straight into the shared store. After a failure its first part stays
  // there, which does no harm because script_parse then releases the whole script.
  event.text = script.text_size;
  for (;;) {
    if (line.p == line.end) return line.fail("the text has no closing quote");
    if (*line.p == '"') {
      ++line.p;
      break;
    }
    if (*line.p != '\\') {
      // Characters are copied whole, so the tests for a quote and a backslash look only at the
      // start of a character.
      const int32_t n = utf8_char_length(line.p, static_cast<int32_t>(line.end - line.p));
      if (n == 0) return line.fail("the text is not UTF-8");
      append_text(script, line.p, n);
      line.p += n;
      continue;
    }
    // Steps over the backslash; one that ends the line has nothing to escape.
    if (++line.p == line.end) return line.fail("the text has no closing quote");
    const char escape = *line.p++;
    // The two strings run in parallel: "n" stands at index 2 of the first, the line feed at index
    // 2 of the second.
    const char* simple = "\"\\nrtbe";
    const char* meaning = "\"\\\n\r\t\b\x1b";
    // strchr also finds the terminating NUL, so an escape of 0 has to be ruled out separately.
    if (const char* at = std::strchr(simple, escape); at && escape) {
      append_text(script, meaning + (at - simple), 1);
      continue;
    }
    if (escape != 'u' || line.p == line.end || *line.p != '{')
      return line.fail("unknown escape in the text");
    const char* close = static_cast<const char*>(std::memchr(line.p, '}', line.end - line.p));
    uint32_t c = 0;
    // line.p stands on the opening brace, so a distance of 2 to 7 means one to six digits.
    // from_chars must stop exactly at the closing brace, which refuses "12G". Surrogates are
    // refused because UTF-8 has no form for them.
    if (!close || close - line.p < 2 || close - line.p > 7 ||
        std::from_chars(line.p + 1, close, c, 16).ptr != close || c > 0x10FFFF ||
        (c >= 0xD800 && c < 0xE000))
      return line.fail("\\u{...} needs a character number in hex");
    append_utf8(script, c);
    line.p = close + 1;
  }
  event.text_length = script.text_size - event.text;
  return true;
}

// X Y in board units.
bool position(Line& line, Event& event) {
  event.positioned = true;
  return number_argument(line, event.x, kMaxPosition, "the x position is missing") &&
         number_argument(line, event.y, kMaxPosition, "the y position is missing");
}

// Without a position the event happens where the mouse already is.
bool optional_position(Line& line, Event& event) { return line.at_end() || position(line, event); }

// Window numbers.
bool window_number(Line& line, int32_t& value) {
  return integer_in(line, 0, INT32_MAX, value, "a window number is missing",
                    "\"%.*s\" is not a window number");
}

// The buttons of message boxes by their answers' numbers, 1 to 7.
constexpr const char* kAnswerButtons[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};

bool answer_button(Line& line, int32_t& value) {
  std::string_view word = line.word();
  if (word.empty()) return line.fail("a button is missing");
  int64_t n;
  if (parse_integer(word, n)) {
    if (n < 1 || n > 7) return line.fail_word("button %.*s is not from 1 to 7", word);
    value = static_cast<int32_t>(n);
    return true;
  }
  for (size_t i = 0; i < std::size(kAnswerButtons); ++i)
    if (word == kAnswerButtons[i]) {
      // The names are stored from index 0 and the answers count from 1: "retry" at index 3 is
      // button 4.
      value = static_cast<int32_t>(i) + 1;
      return true;
    }
  return line.fail_word("unknown button \"%.*s\"", word);
}

// These are bits, so both can stand together in an event's b.
constexpr int32_t kMatchCase = 1;
constexpr int32_t kWholeWord = 2;

// The find dialog's choices after its text: match_case, whole_word.
bool find_choices(Line& line, int32_t& choices) {
  choices = 0;
  while (!line.at_end()) {
    std::string_view word = line.word();
    if (word == "match_case")
      choices |= kMatchCase;
    else if (word == "whole_word")
      choices |= kWholeWord;
    else
      return line.fail_word("unexpected \"%.*s\"", word);
  }
  return true;
}

// In these four lists the index is the value that gets stored, so their order is fixed: "in" and
// "down" are 1, and the axes follow the order of ScriptJoystick's positions.
constexpr const char* kButtons[] = {"left", "right"};
constexpr const char* kFocus[] = {"out", "in"};
constexpr const char* kAxes[] = {"x", "y", "z"};
constexpr const char* kUpDown[] = {"up", "down"};

// The arguments of each verb.
bool arguments(Line& line, Script& script, Event& event) {
  switch (event.verb) {
    case Verb::key_down:
    case Verb::key_up:
    case Verb::key_press:
      return key_argument(line, event);
    case Verb::type:
      return text_argument(line, script, event);
    case Verb::mouse_move:
      return position(line, event);
    case Verb::mouse_down:
    case Verb::mouse_up:
    case Verb::mouse_click:
    case Verb::mouse_double_click:
      if (!choice(line, kButtons, event.a, "left or right is missing")) return false;
      // Turns the index 0 or 1 into the button numbers, which start at 1.
      event.a = event.a == 0 ? kLeft : kRight;
      return optional_position(line, event);
    case Verb::focus:
      return choice(line, kFocus, event.a, "in or out is missing");
    case Verb::joystick_plug:
    case Verb::joystick_unplug:
      return joystick_number(line, event.a);
    case Verb::joystick_axis:
      return joystick_number(line, event.a) &&
             choice(line, kAxes, event.b, "x, y or z is missing") &&
             number_argument(line, event.x, 1.0, "the axis value is missing");
    case Verb::joystick_button:
      if (!joystick_number(line, event.a) ||
          !integer_in(line, 1, 4, event.b, "a button from 1 to 4 is missing",
                      "\"%.*s\" is not a button from 1 to 4"))
        return false;
      int32_t down;
      if (!choice(line, kUpDown, down, "down or up is missing")) return false;
      event.x = down;  // 1 pressed, 0 released
      return true;
    case Verb::control_click:
    case Verb::window_close:
      return window_number(line, event.a);
    case Verb::control_type:
      return window_number(line, event.a) && text_argument(line, script, event);
    case Verb::control_choose:
      return window_number(line, event.a) &&
             number_argument(line, event.x, kMaxPosition, "a row or value is missing");
    case Verb::dialog_button:
      return answer_button(line, event.a);
    case Verb::dialog_text:
    case Verb::dialog_file:
      return text_argument(line, script, event);
    case Verb::dialog_find:
      return text_argument(line, script, event) && find_choices(line, event.b);
    case Verb::dialog_cancel:
      return true;
  }
  return false;
}

struct VerbName {
  const char* name;
  Verb verb;
};
// The names as scripts write them. A verb without a row here cannot be used in a script.
constexpr VerbName kVerbs[] = {
    {"key_down", Verb::key_down},
    {"key_up", Verb::key_up},
    {"key_press", Verb::key_press},
    {"type", Verb::type},
    {"mouse_move", Verb::mouse_move},
    {"mouse_down", Verb::mouse_down},
    {"mouse_up", Verb::mouse_up},
    {"mouse_click", Verb::mouse_click},
    {"mouse_dclick", Verb::mouse_double_click},
    {"focus", Verb::focus},
    {"joystick_plug", Verb::joystick_plug},
    {"joystick_unplug", Verb::joystick_unplug},
    {"joystick_axis", Verb::joystick_axis},
    {"joystick_button", Verb::joystick_button},
    {"control_click", Verb::control_click},
    {"control_type", Verb::control_type},
    {"control_choose", Verb::control_choose},
    {"window_close", Verb::window_close},
    {"dialog_button", Verb::dialog_button},
    {"dialog_text", Verb::dialog_text},
    {"dialog_file", Verb::dialog_file},
    {"dialog_find", Verb::dialog_find},
    {"dialog_cancel", Verb::dialog_cancel},
};

// TICK VERB ARGUMENTS...: the tick absolute or "+N" after the previous
// event's.
bool parse_line(Line& line, Script& script, int64_t& last_tick, bool& has_event, Event& event) {
  has_event = false;
  // Blank lines and comment lines are right but carry no event, so has_event stays false.
  if (line.at_end()) return true;
  std::string_view tick_word = line.word();
  // at_end was false, so the word has at least one character.
  const bool relative = tick_word[0] == '+';
  int64_t tick;
  if (!parse_integer(relative ? tick_word.substr(1) : tick_word, tick))
    return line.fail_word("\"%.*s\" is not a tick (a number, or +N after the line before)",
                          tick_word);
  // On the first event "+N" counts from 0; after an event at tick 100, "+5" gives 105. At most 18
  // digits plus kMaxTick stay well within 64 bits.
  if (relative) tick += last_tick;
  if (tick > kMaxTick) return line.fail_word("tick %.*s is beyond any run", tick_word);
  // Equal ticks are allowed, and such events play in the order of their lines. Falling ticks would
  // break script_deliver_due, which stops at the first event that is not due.
  if (tick < last_tick)
    return line.fail_word("tick %.*s comes before the tick of an earlier line", tick_word);
  std::string_view verb = line.word();
  if (verb.empty()) return line.fail("an event is missing after the tick");
  const VerbName* found = nullptr;
  for (const VerbName& v : kVerbs)
    if (verb == v.name) found = &v;
  if (!found) return line.fail_word("unknown event \"%.*s\"", verb);
  event = Event{};
  event.tick = tick;
  event.verb = found->verb;
  if (!arguments(line, script, event)) return false;
  // Anything left over is a mistake, except a comment, which at_end accepts.
  if (!line.at_end()) return line.fail_word("unexpected \"%.*s\"", line.word());
  last_tick = tick;
  has_event = true;
  return true;
}

void append_event(Script& script, const Event& event) {
  if (script.count == script.capacity) {
    // Doubling from 64 keeps the number of reallocations small for long scripts.
    script.capacity = script.capacity ? script.capacity * 2 : 64;
    script.events = static_cast<Event*>(core::mem_reallocate(
        script.events, static_cast<std::ptrdiff_t>(script.capacity) * sizeof(Event)));
  }
  script.events[script.count++] = event;
  // Only a script with joystick events takes over the joystick reader; with others the real
  // joysticks stay in use.
  if (is_joystick(event.verb)) script.uses_joysticks = true;
}

// ---- Playing ----

bool script_joystick(int32_t number, platform::JoystickReading& reading) {
  // Stands in for platform::joystick_read while the script plays. False tells the caller that no
  // such joystick is plugged in.
  const ScriptJoystick& joystick = g_script.joysticks[number];
  if (!joystick.plugged) return false;
  for (int32_t axis = 0; axis < platform::kJoystickAxes; ++axis) {
    reading.minimum[axis] = 0;
    reading.maximum[axis] = kRawMaximum;
    reading.position[axis] = joystick.position[axis];
  }
  reading.buttons = joystick.buttons;
  return true;
}

// The raw position for an axis value as the program reads it (Y up).
int32_t raw_position(int32_t axis, double value) {
  // Half the range is 32768, so 0 gives 32768. An axis at 1 gives 65536, which is cut to 65535.
  // Axis 1 runs the other way in the raw values: 1 gives 0 and -1 gives 65535.
  const double half = (kRawMaximum + 1) / 2.0;
  const double raw = axis == 1 ? (1 - value) * half : (value + 1) * half;
  return static_cast<int32_t>(std::fmin(std::nearbyint(raw), kRawMaximum));
}

// Alt held without Ctrl: what the window system calls a system key.
bool system_keys() {
  const uint8_t* down = g_script.keys_down;
  return (down[vk::kAlt] || down[vk::kRightAlt]) && !(down[vk::kCtrl] || down[vk::kRightCtrl]);
}

void press_key(int32_t code) {
  // Read before the key is marked: a second press without a release in between counts as a repeat,
  // as with a key held down.
  const bool repeat = g_script.keys_down[code];
  // Marked before the call below, so that system_keys already sees Alt when Alt itself is pressed.
  g_script.keys_down[code] = 1;
  keyboard_key_down(code, system_keys(), repeat);
  // dialog_key expects the keyboard to have recorded the press, so it comes second, and it is
  // asked only when the main window does not have the keys.
  if (!main_window_in_charge()) dialog_key(code);
}

// Typed text goes where the keys go: to the control with the focus, when
// the controls have the keys.
void type_text(const char* utf8, int32_t length) {
  keyboard_type_utf8(utf8, length);
  if (!main_window_in_charge()) ui::item_user_type(ui::g_controls.focus, utf8, length);
}

void release_key(int32_t code) {
  uint8_t* down = g_script.keys_down;
  // Cleared first, so that releasing the only held Shift reports no Shift; with the other Shift
  // still down it reports one.
  down[code] = 0;
  keyboard_key_up(code, down[vk::kShift] || down[vk::kRightShift]);
}

void send_mouse(MouseAction action, int32_t button) {
  MouseMessage message;
  message.action = action;
  message.button = button == kLeft    ? MouseButton::left
                   : button == kRight ? MouseButton::right
                                      : MouseButton::none;
  // set_button has already run, so a press carries its own button as held and a release carries it
  // as up.
  message.left_held = g_script.left_held;
  message.right_held = g_script.right_held;
  client_pixel_of(g_script.mouse_x, g_script.mouse_y, message.client_x, message.client_y);
  // A script has no screen; its positions are those of the client area.
  message.screen_x = message.client_x;
  message.screen_y = message.client_y;
  mouse_message(message);
  // Comes after the message, because the mouse may now lie over another cursor region.
  cursor_update();
}

void set_button(int32_t button, bool held) {
  (button == kLeft ? g_script.left_held : g_script.right_held) = held;
}

void play(const Event& event) {
  Script& script = g_script;
  // The mouse is moved first, so that a click with a position happens at the new place.
  if (event.positioned) {
    script.mouse_x = event.x;
    script.mouse_y = event.y;
  }
  switch (event.verb) {
    case Verb::key_down:
      press_key(event.a);
      break;
    case Verb::key_up:
      release_key(event.a);
      break;
    case Verb::key_press:
      press_key(event.a);
      release_key(event.a);
      break;
    case Verb::type:
      type_text(script.texts + event.text, event.text_length);
      break;
    case Verb::control_type:
      // The control takes the focus, as a click into it would.
      ui::item_focus(event.a);
      type_text(script.texts + event.text, event.text_length);
      break;
    case Verb::control_click:
      ui::item_user_click(event.a);
      break;
    case Verb::control_choose:
      ui::item_user_choose(event.a, event.x);
      break;
    case Verb::window_close:
      ui::item_user_close(event.a);
      break;
    // Nothing is played for answers; they stay in the list until script_answer takes them.
    case Verb::dialog_button:
    case Verb::dialog_text:
    case Verb::dialog_file:
    case Verb::dialog_find:
    case Verb::dialog_cancel:
      break;
    case Verb::mouse_move:
      send_mouse(MouseAction::move, 0);
      break;
    case Verb::mouse_down:
      set_button(event.a, true);
      send_mouse(MouseAction::press, event.a);
      break;
    case Verb::mouse_up:
      set_button(event.a, false);
      send_mouse(MouseAction::release, event.a);
      break;
    case Verb::mouse_click:
    case Verb::mouse_double_click:
      set_button(event.a, true);
      send_mouse(MouseAction::press, event.a);
      set_button(event.a, false);
      send_mouse(MouseAction::release, event.a);
      // A double click goes on with a second pair of messages, in which double_click takes the
      // place of press: press, release, double_click, release.
      if (event.verb == Verb::mouse_click) break;
      set_button(event.a, true);
      send_mouse(MouseAction::double_click, event.a);
      set_button(event.a, false);
      send_mouse(MouseAction::release, event.a);
      break;
    case Verb::focus:
      keyboard_focus_changed();
      break;
    case Verb::joystick_plug:
      // Plugging in starts from centred axes and released buttons, whatever was set before. Axis
      // and button events therefore belong after the plug event.
      script.joysticks[event.a] = ScriptJoystick{};
      script.joysticks[event.a].plugged = true;
      break;
    case Verb::joystick_unplug:
      script.joysticks[event.a].plugged = false;
      break;
    case Verb::joystick_axis:
      script.joysticks[event.a].position[event.b] = raw_position(event.b, event.x);
      break;
    case Verb::joystick_button: {
      // Buttons 1 to 4 take bits 0 to 3: button 3 is the value 4.
      const uint32_t bit = 1u << (event.b - 1);
      uint32_t& buttons = script.joysticks[event.a].buttons;
      buttons = event.x != 0 ? buttons | bit : buttons & ~bit;
      break;
    }
  }
}

// The dialogs' answerer: the first answer not yet taken, once its tick has
// come.
bool script_answer(ui::DialogKind, ui::DialogAnswer& answer) {
  Script& script = g_script;
  // Steps over events that are not answers, independently of how far playing has come.
  while (script.next_answer < script.count && !is_answer(script.events[script.next_answer].verb))
    ++script.next_answer;
  // An answer that is not due yet keeps its place, so a later request finds it again. The kind of
  // dialog is not looked at: answers are given out strictly in script order.
  if (script.next_answer == script.count ||
      script.events[script.next_answer].tick > engine::run_loop_tick_count)
    return false;
  const Event& event = script.events[script.next_answer++];
  using Kind = ui::DialogAnswer::Kind;
  answer = ui::DialogAnswer{};
  // The text has no terminator and goes with the length below. It points into the script's store,
  // so it is valid only until the script is released.
  answer.utf8 = script.texts ? script.texts + event.text : "";
  answer.length = event.text_length;
  switch (event.verb) {
    case Verb::dialog_button:
      answer.kind = Kind::button;
      answer.button = event.a;
      break;
    case Verb::dialog_text:
      answer.kind = Kind::text;
      break;
    case Verb::dialog_file:
      answer.kind = Kind::file;
      break;
    case Verb::dialog_find:
      answer.kind = Kind::find;
      answer.match_case = event.b & kMatchCase;
      answer.whole_word = event.b & kWholeWord;
      break;
    // Of the answer verbs only dialog_cancel gets here.
    default:
      answer.kind = Kind::cancel;
      break;
  }
  return true;
}

}  // namespace

bool script_parse(const char* text, int32_t length, const char* name, char* error,
                  int32_t error_size) {
  // Built apart from g_script, so a faulty text leaves the script now loaded, and its place in it,
  // untouched.
  Script script;
  script.loaded = true;
  int64_t last_tick = 0;
  const char* end = text + length;
  const char* p = text;
  for (int32_t number = 1;; ++number) {
    // The last line may lack its line feed. A text that ends with one gives one more, empty line,
    // which passes as blank.
    const char* stop = static_cast<const char*>(std::memchr(p, '\n', end - p));
    if (!stop) stop = end;
    Line line{p, stop};
    Event event;
    bool has_event = false;
    // The failure is recorded here and noticed by the test of line.reason below, before the line
    // is parsed.
    if (std::memchr(p, '\0', stop - p)) line.fail("the line holds a NUL byte");
    if (line.reason || !parse_line(line, script, last_tick, has_event, event)) {
      std::snprintf(error, error_size, "%s:%d: %s", name, number, line.reason);
      // The events and texts of the earlier lines have to be freed here, as Script has no
      // destructor.
      release(script);
      return false;
    }
    if (has_event) append_event(script, event);
    if (stop == end) break;
    p = stop + 1;
  }
  // The old script must go first. Unloading after the assignment would free the new buffers and
  // undo the reader and answerer set below.
  script_unload();
  // Passes the two buffers on to g_script; the local copy must not be released after this.
  g_script = script;
  if (script.uses_joysticks) joystick_set_reader(script_joystick);
  ui::dialogs_set_answerer(script_answer);
  return true;
}

bool script_load(const char* path, char* error, int32_t error_size) {
  // Opened as binary, so that the size found by seeking equals the number of bytes read. Carriage
  // returns are skipped later as spaces.
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    std::snprintf(error, error_size, "%s: %s", path, std::strerror(errno));
    return false;
  }
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  // size is still -1 when seeking failed. The upper limit also makes the cast to 32 bits for
  // script_parse safe.
  if (size < 0 || size > kMaxFileSize || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    std::snprintf(error, error_size, "%s: %s", path,
                  size > kMaxFileSize ? "too large for an input script" : "cannot be read");
    return false;
  }
  char* text = static_cast<char*>(core::mem_allocate(size));
  const bool read =
      std::fread(text, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  std::fclose(file);
  bool parsed = false;
  if (!read)
    std::snprintf(error, error_size, "%s: cannot be read", path);
  else
    parsed = script_parse(text, static_cast<int32_t>(size), path, error, error_size);
  // Events keep decoded copies of their texts, so the file's bytes are not needed after parsing,
  // whether it succeeded or not.
  core::mem_free(text);
  return parsed;
}

bool script_loaded() { return g_script.loaded; }

void script_deliver_due() {
  Script& script = g_script;
  // Ticks do not fall along the list, so the first event that is not due ends the pass. The index
  // moves on before play starts, so a pump pass nested inside an event would go on with the next
  // one and not repeat it.
  while (script.next < script.count &&
         script.events[script.next].tick <= engine::run_loop_tick_count)
    play(script.events[script.next++]);
}

void script_unload() {
  // Both flags have to be read before release resets them. Only what script_parse replaced is put
  // back, so unloading with no script loaded leaves reader and answerer alone.
  if (g_script.uses_joysticks) joystick_set_reader(platform::joystick_read);
  if (g_script.loaded) ui::dialogs_set_answerer(nullptr);
  release(g_script);
}

}  // namespace input
