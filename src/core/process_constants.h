// Process-wide values prepared once at start-up and read by the rest of the
// run-time: timer period, random seed, floating-point mode, factorial table,
// the executable's path and the command line.
#pragma once

#include <cstdint>

#include "values/text.h"

// Period of the window timer in milliseconds.
extern int32_t g_timer_period;

// The random generator's starting value.
extern uint32_t g_random_seed;

// Factorials 0! to 171!: 170! is the largest finite double, 171! is infinity.
constexpr int kFactorialCount = 172;
extern double g_factorials[kFactorialCount];

// The file the program image came from, as a full path, and the command line
// with the program as word 0, both in the current code page.
extern Text g_executable_path;
extern Text g_command_line;

// The seed of a local time: (minute * 2567 + second * 137 + milliseconds) *
// 486875 - day * 1331825386, modulo 2^32.
uint32_t random_seed(int32_t day, int32_t minute, int32_t second, int32_t milliseconds);

// The seed of the current local time.
uint32_t random_seed_now();

void build_factorials();

// x87 precision to a 64-bit mantissa and rounding to nearest-even, leaving the
// other control bits; SSE rounding to nearest as well.
void set_floating_point_mode();

#if defined(__x86_64__) || defined(__i386__)
uint16_t x87_control_word();
void set_x87_control_word(uint16_t word);
#endif

// A Text of UTF-8 bytes (a file name, an argument) in the current code page.
Text text_from_utf8(const char* utf8);

// The command line of the program's arguments: each word quoted when it is
// empty or holds a blank, a control character or a double quote (doubled),
// so that splitting it into words gives the arguments back.
Text command_line_of(int argc, char* const* argv);
