/*
 * Reads PNG files either for their size alone or as palette indices. For indices, each RGBA pixel
 * is expanded to colour, transparency and shadow, the rows are turned bottom first for the
 * run-time's contraction, and the result is turned back to top first. The colour table must be
 * started before the contraction, which the first import of a matching size does.
 */
#include "common/png_import.h"

#include <algorithm>
#include <vector>

#include "board/palette.h"
#include "platform/png.h"

using namespace board;

namespace tools {
namespace {

bool decode(const Bytes& file, platform::RgbaImage& image, std::string& error) {
  if (!platform::png_decode(file, image)) {
    error = "not a PNG image that can be read";
    return false;
  }
  // Callers can rely on both sizes being at least 1 after success.
  if (image.width < 1 || image.height < 1) {
    error = "the PNG image has no pixels";
    return false;
  }
  return true;
}

bool is_key(const uint8_t* rgba, int index) {
  const PaletteEntry& key = kStandardPalette[index];
  // The match is exact and needs full opacity: a key colour with alpha 254 is treated as an
  // ordinary colour.
  return rgba[3] == 255 && rgba[0] == key.red && rgba[1] == key.green && rgba[2] == key.blue;
}

// The run-time's expanded form of one RGBA pixel: alpha as transparency,
// the key colours as fully transparent and full shadow.
ExpandedPixel expanded(const uint8_t* rgba) {
  // The fields are blue, green, red, transparency and shadow. Alpha is turned round for ordinary
  // pixels, so alpha 200 gives transparency 55.
  if (is_key(rgba, kPaletteTransparent)) return {0, 0, 0, 255, 0};
  if (is_key(rgba, kPaletteShadow)) return {0, 0, 0, 0, 255};
  return {rgba[2], rgba[1], rgba[0], static_cast<uint8_t>(255 - rgba[3]), 0};
}

}  // namespace

bool png_size(const Bytes& file, int32_t& width, int32_t& height, std::string& error) {
  // The whole image is decoded just to learn its size, so a file that passes here has readable
  // pixels too.
  platform::RgbaImage image;
  if (!decode(file, image, error)) return false;
  width = image.width;
  height = image.height;
  return true;
}

bool import_png(const Bytes& file, int32_t width, int32_t height, bool dither, Bytes& top_first,
                std::string& error) {
  platform::RgbaImage image;
  if (!decode(file, image, error)) return false;
  // Nothing is scaled or cropped, and the loops below index the image by the expected size, so the
  // two must be equal.
  if (image.width != width || image.height != height) {
    error = "the PNG image is " + std::to_string(image.width) + " x " +
            std::to_string(image.height) + " pixels, not the " + std::to_string(width) + " x " +
            std::to_string(height) + " expected";
    return false;
  }
  // Runs once per process, and its result is kept: after a failure every later import that gets
  // this far fails too.
  static const bool colour_table = palette_start();
  if (!colour_table) {
    error = "the colour table cannot be loaded";
    return false;
  }
  // The run-time contracts rows in storage order, the bottom row first.
  const size_t row = static_cast<size_t>(width);
  // Row y of the PNG goes to height - 1 - y, so with 4 rows the top one is stored as row 3.
  std::vector<ExpandedPixel> pixels(row * height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      pixels[(height - 1 - y) * row + x] = expanded(&image.pixels[(y * row + x) * 4]);
  Bytes bottom_first(pixels.size());
  contract_pixels(pixels.data(), width, height, bottom_first.data(), dither);
  // The output is first touched here, so a failed import leaves the caller's buffer as it was.
  top_first.resize(bottom_first.size());
  for (int32_t y = 0; y < height; ++y)
    std::copy_n(bottom_first.begin() + (height - 1 - y) * row, row, top_first.begin() + y * row);
  return true;
}

}  // namespace tools
