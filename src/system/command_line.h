// The program's command line, its own file, and the return code with which
// the process ends.
//
// The command line is one text of words separated by spaces or control
// characters; a double quote switches between inside and outside quotes, and
// spaces inside quotes belong to the word. Word 0 is the program as it was
// called, then come its arguments. On Linux the arguments arrive already
// split, so the line is formed from them: each double quote of an argument
// is doubled, and an argument that holds a space or a control character is
// enclosed in double quotes, so that taking the line apart again gives back
// the arguments. An empty argument becomes a pair of double quotes, which
// the word rules read as one double quote.
#pragma once

#include <cstdint>

#include "values/text.h"

namespace sys {

struct CommandLineState {
  values::Text line = nullptr;          // the whole command line
  values::Text program_file = nullptr;  // full path of the program's file
  uint32_t return_code = 0;             // the process exit code at the end of the run
};

extern CommandLineState g_command_line;

// Start-up: words[0] is the program as it was called, the rest its
// arguments, all in UTF-8; program_path names the file the program was read
// from (made absolute here).
void command_line_start(const char* const* words, int32_t count, const char* program_path);

// Word n of a command line with its quotes removed (two double quotes in a
// row give one); empty for negative n and beyond the last word.
values::Text command_line_word(values::Text line, int32_t n);

// The return_code command: the number plus 0.5, cut to an integer and limited
// to 0 ... 4294967295.
void return_code_set(double value);

// Registers command_line, command_par, program_file and return_code.
void register_command_line_translations();

}  // namespace sys
