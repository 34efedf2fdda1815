// Icons, pictures, maps and sprite frames of an image written as PNG files,
// so that a person can look at them. Each becomes an 8-bit indexed PNG in
// the standard palette; transparent pixels are fully transparent (in the
// transparent key colour) and shadow pixels show the opaque shadow key
// colour, so that importing the file gives the same indices back.
#pragma once

#include <cstdint>
#include <string>

#include "common/image_model.h"

namespace tools {

// A PNG file of width x height palette indices stored bottom row first.
bool png_of_pixels(int32_t width, int32_t height, const Bytes& bottom_first, Bytes& file);

// Writes icon-N.png, picture-N.png, map-N.png (the cells' icons side by
// side) and sprite-N-F.png (frame F in the sprite's picture order) for
// every record of the image into dir, which must exist.
bool export_pngs(const ImageModel& model, const std::string& dir, std::string& error);

}  // namespace tools
