// Fuzzes input scripts as `vorlin --input` reads them, and replays whatever
// parses: any bytes must be refused with a message that names a line of the
// script, or play every event without a crash, the count of keys held
// always that of the keys marked in the table.
#include "input/input_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/run_loop.h"
#include "input/input_functions.h"
#include "input/keyboard.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  char error[512] = "";
  const bool parsed = input::script_parse(reinterpret_cast<const char*>(data),
                                          static_cast<int32_t>(size), "s", error, sizeof error);
  if (!parsed) {
    check(std::strncmp(error, "s:", 2) == 0 && std::strlen(error) > 3);
    return 0;
  }
  input::input_reset();
  for (engine::run_loop_tick_count = 0; engine::run_loop_tick_count < 64;
       ++engine::run_loop_tick_count)
    input::script_deliver_due();
  engine::run_loop_tick_count = INT64_MAX;
  input::script_deliver_due();
  int32_t marked = 0;
  for (uint8_t held : input::g_keyboard.down) marked += held;
  check(input::g_keyboard.down_count == marked);
  input::script_unload();
  return 0;
}
