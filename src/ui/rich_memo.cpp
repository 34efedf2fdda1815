/*
 * Passes RTF through a parsed document into a control, and a control's runs through a writer back
 * to RTF, both using g_language's code page.
 */
#include "ui/rich_memo.h"

#include "ui/rtf.h"
#include "values/language.h"

using namespace values;

namespace ui {

void rich_memo_set_rtf(platform::Control* control, Text rtf) {
  // Its runs point into its own text and face arrays, so it must outlive the call that hands them
  // over.
  RtfDocument document;
  rtf_read(text_chars(rtf), text_length(rtf), g_language.code_page, document);
  platform::control_set_rich_text(control, document.document());
}

Text rich_memo_rtf(const platform::Control* control) {
  RtfWriter writer(g_language.code_page);
  // The callback captures nothing, so the writer travels as the context pointer.
  platform::control_rich_text(
      control,
      [](const platform::RichRun& run, void* context) {
        static_cast<RtfWriter*>(context)->add(run);
      },
      &writer);
  return writer.finish();
}

}  // namespace ui
