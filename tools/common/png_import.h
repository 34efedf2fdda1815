// PNG images as palette indices, for the builder's icons, pictures and
// sprite frames. Colours go through the run-time's own colour table and
// contraction, so an imported image holds the indices the run-time would
// make of the same colours:
// - a pixel whose alpha is below 127 becomes transparent (index 0);
// - an opaque pixel of exactly the transparent key colour (149, 34, 140)
//   becomes 0, one of the shadow key colour (97, 30, 111) becomes shadow (1);
// - every other pixel becomes the nearest palette colour, optionally with
//   error diffusion (dither) over the rows from the bottom up.
// A palette colour always comes back as its own index.
#pragma once

#include <cstdint>
#include <string>

#include "common/image_model.h"

namespace tools {

// The size of a PNG image in pixels.
bool png_size(const Bytes& file, int32_t& width, int32_t& height, std::string& error);

// The palette indices of a PNG image of exactly width x height pixels, top
// row first.
bool import_png(const Bytes& file, int32_t width, int32_t height, bool dither, Bytes& top_first,
                std::string& error);

}  // namespace tools
