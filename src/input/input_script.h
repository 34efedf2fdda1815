// Input scripts (`vorlin --input FILE`, docs/input-scripts.md): keys,
// typed text, the mouse, focus changes and joysticks at given ticks of the
// run, replayed as if a user had done them. The whole script is read and
// checked before the program starts; its events arrive at the end of the
// first pump pass at or after their tick, in the order of their lines.
#pragma once

#include <cstdint>

namespace input {

// Reads and checks a script; replaces any script loaded before. False, with
// "FILE:LINE: what is wrong" (or "FILE: what is wrong") in error, when the
// file cannot be read or a line is malformed; nothing is loaded then.
bool script_load(const char* path, char* error, int32_t error_size);

// The same for a script held in memory; name stands for the file in
// messages.
bool script_parse(const char* text, int32_t length, const char* name, char* error,
                  int32_t error_size);

// Whether a script is loaded.
bool script_loaded();

// Hands over the events whose tick has come (the tick count has reached
// theirs); the message pump calls it after each pass.
void script_deliver_due();

// Forgets the script and what it pressed.
void script_unload();

}  // namespace input
