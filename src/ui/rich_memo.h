// Rich-text edits that take and give their contents as RTF.
#pragma once

#include "platform/controls.h"
#include "values/text.h"

namespace ui {

// Shows an RTF text (in the current code page) as formatted text.
void rich_memo_set_rtf(platform::Control* control, values::Text rtf);

// The control's contents as RTF, a new Text.
values::Text rich_memo_rtf(const platform::Control* control);

}  // namespace ui
