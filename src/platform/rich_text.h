// Formatted text as rich-text edits show it: a sequence of runs, each a
// stretch of UTF-16 text in one format. A '\n' in a run ends a paragraph.
// The records only point at their texts; whoever hands them over owns them.
#pragma once

#include <cstdint>

namespace platform {

struct RichFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  // The face's name, none (length 0) for the edit's own face.
  const char16_t* face = nullptr;
  int32_t face_length = 0;
  // Size in half points, 0 for the edit's own size.
  int32_t half_points = 0;
  // Colour reference 0x00BBGGRR, when has_colour; else the edit's own.
  bool has_colour = false;
  uint32_t colour = 0;
};

struct RichRun {
  RichFormat format;
  const char16_t* text = nullptr;
  int32_t length = 0;
};

struct RichDocument {
  const RichRun* runs = nullptr;
  int32_t count = 0;
};

// Receives the runs of a document one after the other; the run's texts live
// until the call returns.
using RichRunTaker = void (*)(const RichRun& run, void* context);

}  // namespace platform
