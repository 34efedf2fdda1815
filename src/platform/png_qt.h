// The RGBA pixels of a Qt image, for the platform layer's own files (a
// decoded PNG file and a window's rendering are both read this way).
#pragma once

#include "platform/png.h"

class QImage;

namespace platform {

// `image` takes the pixels of `picture` as straight (not premultiplied)
// RGBA, so that colours survive under alpha.
void png_rgba_of(const QImage& picture, RgbaImage& image);

}  // namespace platform
