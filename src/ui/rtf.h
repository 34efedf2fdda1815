// RTF for rich-text edits: the subset that such edits write and read,
// paragraphs, bold, italic, underline, strikeout, font face and size, text
// colour, characters in a code page (\'hh) and in Unicode (\uN).
//
// The reader takes anything: control words it does not know are skipped
// with their parameters, groups that hold no text (font and colour tables,
// style sheets, pictures, document information, every \* group) are read or
// skipped whole, never shown; braces that do not balance end or are
// ignored; numbers are limited; groups nest to any depth without recursion.
// The writer writes what the reader reads back as the same runs.
#pragma once

#include <cstdint>

#include "platform/rich_text.h"
#include "values/text.h"

namespace ui {

// A growing array of the run-time's memory.
template <typename T>
struct RtfArray {
  T* data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  RtfArray() = default;
  ~RtfArray();
  RtfArray(const RtfArray&) = delete;
  RtfArray& operator=(const RtfArray&) = delete;

  void push(const T& value);
};

// The document an RTF text describes, as runs of formatted text.
class RtfDocument {
 public:
  RtfDocument() = default;
  RtfDocument(const RtfDocument&) = delete;
  RtfDocument& operator=(const RtfDocument&) = delete;

  // The runs; they point into this document and live as long as it.
  platform::RichDocument document() const { return {runs_.data, runs_.count}; }

 private:
  friend class RtfReader;
  RtfArray<char16_t> text_;  // the runs' texts, one after the other
  RtfArray<char16_t> faces_;
  RtfArray<platform::RichRun> runs_;
};

// Reads an RTF text. code_page decodes \'hh and bytes of 128 and above
// unless the text gives its own (\ansicpg, the character set of a font).
void rtf_read(const char* rtf, int32_t length, int32_t code_page, RtfDocument& document);

// Writes runs as RTF: a font table of the faces used, a colour table of the
// colours used, and each run's text in its format. Characters of the code
// page are written as \'hh, all others as \uN.
class RtfWriter {
 public:
  explicit RtfWriter(int32_t code_page);
  RtfWriter(const RtfWriter&) = delete;
  RtfWriter& operator=(const RtfWriter&) = delete;

  void add(const platform::RichRun& run);

  // The RTF text of the runs added.
  values::Text finish();

 private:
  int32_t face_number(const platform::RichFormat& format);
  int32_t colour_number(const platform::RichFormat& format);
  void put(const char* s);
  void put_number(const char* word, int32_t n);

  int32_t code_page_;
  RtfArray<char> body_;
  RtfArray<char16_t> faces_;        // the faces' names, one after the other
  RtfArray<int32_t> face_ends_;     // where each face's name ends in faces_
  RtfArray<uint32_t> colours_;      // colour references; table entry k + 1
  platform::RichFormat current_{};  // the format the body is in
  bool started_ = false;
};

}  // namespace ui
