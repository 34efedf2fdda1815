// The two implicit files of the file commands: the read file and the write
// file, each named by a text the program sets, opened on first use,
// buffered in blocks of 61,440 bytes and closed ten ticks after the last
// access. Every failure sets one error flag, which only the program clears.
//
// The read buffer keeps up to 15,360 bytes before the read position when it
// is refilled, so that stepping back a little is served without reading the
// file again. The write buffer holds one contiguous range of pending bytes
// starting at its file offset; writing inside or just after that range
// changes the buffer, anywhere else flushes it first.
//
// Nothing written is lost: pending bytes reach the file when the files are
// closed (by a file name change, a management command, the idle countdown
// or the end of the run), and when the process is ended by SIGTERM, SIGINT
// or SIGHUP, whose handler writes them before the process ends. All other
// access is on the program thread.
#pragma once

#include <csignal>
#include <cstdint>

#include "values/text.h"

namespace sys {

// The signals whose handler writes what the files and the console hold
// before the process ends.
inline constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

constexpr int32_t kFileBufferSize = 61440;
constexpr int32_t kFileReadBehind = 15360;
constexpr int32_t kFileIdleTicks = 10;

struct ReadFile {
  values::Text name = nullptr;  // as the program set it, trimmed; null until first set
  int fd = -1;                  // open descriptor, -1 when closed
  int32_t position = 0;         // offset of the next byte to read
  uint8_t* buffer = nullptr;    // kFileBufferSize bytes, allocated on first use
  int32_t offset = 0;           // file offset of buffer[0]
  int32_t valid = 0;            // bytes of the buffer that hold file data
};

struct WriteFile {
  values::Text name = nullptr;
  int fd = -1;
  int32_t position = 0;  // offset of the next byte to write
  uint8_t* buffer = nullptr;
  int32_t offset = 0;   // file offset of buffer[0]
  int32_t pending = 0;  // bytes of the buffer not yet in the file
};

struct FileState {
  ReadFile read;
  WriteFile write;
  bool error = false;
  int32_t idle = 0;         // ticks until both files close; 0 = nothing open
  int32_t text_length = 1;  // characters of a fixed-length text, at least 1
  bool unicode = false;     // texts as UTF-16 characters
};

extern FileState g_files;

// ---- Block operations (also used by icon, picture and sprite files) -----

// From the read file at the read position; past the end a byte reads as 0
// and sets the error flag. The position advances in every case.
uint8_t file_read_byte();
uint16_t file_read_word();
uint32_t file_read_dword();
// n bytes into destination; see files.cpp for what a short file leaves.
void file_read_block(void* destination, int32_t n);

// The read file's length in bytes, so that a reader can see whether the
// data a header announces is there at all; -1 (with the error flag set)
// when the file cannot be opened.
int64_t file_read_size();

// To the write file at the write position.
void file_write_byte(uint8_t value);
void file_write_word(uint16_t value);
void file_write_dword(uint32_t value);
void file_write_block(const void* source, int32_t n);

// Writes the pending bytes of the write file.
void file_flush();

// Closes both files, writing what is pending first.
void files_close();

// The time tick: counts the idle time down and closes both files at 0.
void files_idle_tick();

// Sets the read or write file name (trimmed at both ends): closes both
// files and sets that side's position to 0.
void file_set_read_name(values::Text name);
void file_set_write_name(values::Text name);

// The Linux path of a file name text (trimmed); false, with the error flag
// set, when the text is empty or cannot be mapped.
bool file_linux_path(values::Text name, char* out, int32_t room);

// Start-up: the program's directory (of the file at program_path) becomes
// the current directory, and the signals that end the process write the
// pending bytes first.
void files_start(const char* program_path);

// Both files closed (what is pending written first) with empty names and
// at their starts, the error flag clear, texts of single bytes and of length
// 1 (tests start each from this state).
void files_reset();

// Plugs the file steps into the run loop: the idle countdown of the open
// file and its close at the end of the run.
void register_file_hooks();

}  // namespace sys
