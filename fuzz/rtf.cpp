// Fuzzes the RTF reader of rich-text edits with any bytes after "{\rtf":
// every run must lie in the document, and what the writer makes of the runs
// must read back as the same text in the same formats.
#include "ui/rtf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace values;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool same_format(const platform::RichFormat& a, const platform::RichFormat& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strikeout == b.strikeout && a.face_length == b.face_length &&
         std::memcmp(a.face, b.face, sizeof(char16_t) * a.face_length) == 0 &&
         a.half_points == b.half_points && a.has_colour == b.has_colour &&
         (!a.has_colour || a.colour == b.colour);
}

// The document's characters one by one with their formats.
struct Cursor {
  const platform::RichDocument& document;
  int32_t run = 0;
  int32_t at = 0;
  bool next(char16_t& c, const platform::RichFormat*& format) {
    while (run < document.count && at >= document.runs[run].length) {
      ++run;
      at = 0;
    }
    if (run == document.count) return false;
    c = document.runs[run].text[at++];
    format = &document.runs[run].format;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ui::RtfDocument first;
  ui::rtf_read(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), 1250, first);
  const platform::RichDocument runs = first.document();
  ui::RtfWriter writer(1250);
  for (int32_t r = 0; r < runs.count; ++r) {
    check(runs.runs[r].length > 0 && runs.runs[r].text != nullptr);
    writer.add(runs.runs[r]);
  }
  Text rtf = writer.finish();
  ui::RtfDocument second;
  ui::rtf_read(text_chars(rtf), text_length(rtf), 1250, second);
  const platform::RichDocument again = second.document();
  Cursor a{runs}, b{again};
  char16_t ca, cb;
  const platform::RichFormat *fa, *fb;
  for (;;) {
    const bool more = a.next(ca, fa);
    check(more == b.next(cb, fb));
    if (!more) break;
    check(ca == cb && same_format(*fa, *fb));
  }
  text_release(rtf);
  return 0;
}
