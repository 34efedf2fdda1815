// The Qt font of a font, for the platform layer's own files (controls show
// their texts in it).
#pragma once

#include "platform/font_engine.h"

class QFont;

namespace platform {

const QFont& font_qfont(const Font* font);

}  // namespace platform
