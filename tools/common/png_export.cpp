/*
 * Turns the codec records of an image into PNG files, one for each icon, picture, map and sprite
 * frame. Each record is decoded to palette indices with the bottom row first, maps are put
 * together from decoded icons, and a shared step flips the rows and encodes them with the standard
 * palette. Export goes through icons, pictures, maps and sprites in turn and stops at the first
 * failure, leaving the files already written in the directory.
 */
#include "common/png_export.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "board/image_codec.h"
#include "board/palette.h"
#include "common/image_file.h"
#include "platform/png.h"

using namespace board;

namespace tools {
namespace {

constexpr int32_t kIcon = 32;
constexpr size_t kIconPixels = kIcon * kIcon;

std::vector<uint32_t> png_colours() {
  std::vector<uint32_t> colours(kPaletteSize);
  for (int i = 0; i < kPaletteSize; ++i) {
    const PaletteEntry& c = kStandardPalette[i];
    // The transparent entry keeps its red, green and blue and loses only its alpha, so the key
    // colour is still in the file's palette.
    const uint32_t alpha = i == kPaletteTransparent ? 0 : 0xFF;
    colours[i] = alpha << 24 | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
  }
  return colours;
}

// A record's pixels as the run-time decodes them: what a damaged record
// does not reach stays transparent.
Bytes decoded(const Bytes& record, int32_t line_width, size_t count) {
  // The decoder writes over this fill, so it has to be in place before the call.
  Bytes pixels(count, kPaletteTransparent);
  board::image_codec_decode(record.data(), static_cast<std::ptrdiff_t>(record.size()), line_width,
                            pixels.data(), static_cast<std::ptrdiff_t>(count));
  return pixels;
}

// A picture's size as the run-time takes it from the record: 16 bits,
// at least 1.
int32_t runtime_size(int32_t stored) { return std::max<int32_t>(static_cast<int16_t>(stored), 1); }

// The picture of a map: cell (c, r) covers 32c ... 32c + 31 and 32r ...
// 32r + 31, row 0 at the bottom; an icon number outside the image shows the
// empty (transparent) icon.
Bytes map_pixels(const ImageModel& model, const MapRecord& map) {
  // A map with a zero or negative size is drawn as one column or row, the same minimum the export
  // uses for the file's size.
  const size_t columns = std::max(map.width, 1), rows = std::max(map.height, 1);
  const size_t width = columns * kIcon;
  Bytes pixels(width * rows * kIcon, kPaletteTransparent);
  // Both limits count: a short cell list leaves the rest transparent, and surplus cells would fall
  // outside the buffer.
  for (size_t cell = 0; cell < map.cells.size() && cell < columns * rows; ++cell) {
    const int32_t icon = map.cells[cell][0];
    // The sign is tested before the cast, which would turn a negative number into a huge index.
    if (icon < 0 || static_cast<size_t>(icon) >= model.icons.size()) continue;
    const Bytes source = decoded(model.icons[icon], kIcon, kIconPixels);
    // With 3 columns, cell 4 is column 1 of row 1, and its first pixel is at 32 * 96 + 32 = 3104.
    const size_t column = cell % columns, row = cell / columns;
    for (size_t y = 0; y < kIcon; ++y)
      std::copy_n(source.begin() + y * kIcon, kIcon,
                  pixels.begin() + (row * kIcon + y) * width + column * kIcon);
  }
  return pixels;
}

}  // namespace

bool png_of_pixels(int32_t width, int32_t height, const Bytes& bottom_first, Bytes& file) {
  // Built on the first call and shared by all later ones.
  static const std::vector<uint32_t> colours = png_colours();
  // Sizes below 1 are turned away before the product is formed, and the buffer must hold exactly
  // width x height indices, since the copy below relies on it.
  if (width < 1 || height < 1 || bottom_first.size() != static_cast<size_t>(width) * height)
    return false;
  const size_t row = static_cast<size_t>(width);
  // PNG rows run from the top down: in a picture of 3 rows, output row 0 comes from stored row 2.
  Bytes top_first(bottom_first.size());
  for (int32_t y = 0; y < height; ++y)
    std::copy_n(bottom_first.begin() + (height - 1 - y) * row, row, top_first.begin() + y * row);
  return platform::png_encode_indexed(width, height, top_first, colours, file);
}

bool export_pngs(const ImageModel& model, const std::string& dir, std::string& error) {
  auto save = [&](const std::string& name, int32_t width, int32_t height, const Bytes& pixels) {
    // Joining as a path adds the separator when dir does not end in one.
    const std::string path = (std::filesystem::path(dir) / name).string();
    Bytes file;
    if (!png_of_pixels(width, height, pixels, file)) {
      error = "cannot make a PNG image of " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels for " + path;
      return false;
    }
    return write_file(path, file, false, error);
  };
  for (size_t i = 0; i < model.icons.size(); ++i) {
    if (!save("icon-" + std::to_string(i) + ".png", kIcon, kIcon,
              decoded(model.icons[i], kIcon, kIconPixels)))
      return false;
  }
  for (size_t i = 0; i < model.pictures.size(); ++i) {
    const PictureRecord& p = model.pictures[i];
    // Only the low 16 bits count, read as signed: a stored 70000 gives 4464, and 40000 turns
    // negative and gives 1. The decoder needs this same width as its line width, or the codes for
    // the row above would point at wrong pixels.
    const int32_t width = runtime_size(p.width), height = runtime_size(p.height);
    if (!save("picture-" + std::to_string(i) + ".png", width, height,
              decoded(p.data, width, static_cast<size_t>(width) * height)))
      return false;
  }
  for (size_t i = 0; i < model.maps.size(); ++i) {
    const MapRecord& m = model.maps[i];
    // The size in pixels must match the buffer from map_pixels, 32 pixels per cell with the same
    // minimum of one cell.
    if (!save("map-" + std::to_string(i) + ".png", std::max(m.width, 1) * kIcon,
              std::max(m.height, 1) * kIcon, map_pixels(model, m)))
      return false;
  }
  for (size_t i = 0; i < model.sprites.size(); ++i) {
    const SpriteRecord& s = model.sprites[i];
    // Sprite sizes are unsigned in the record but go through the same signed reading, so 32768 and
    // above become 1.
    const int32_t width = runtime_size(s.width), height = runtime_size(s.height);
    // The frames are taken from the list of pictures itself, not from phases times directions, so
    // a record where the two disagree still exports what it has.
    for (size_t f = 0; f < s.pictures.size(); ++f) {
      if (!save("sprite-" + std::to_string(i) + "-" + std::to_string(f) + ".png", width, height,
                decoded(s.pictures[f], width, static_cast<size_t>(width) * height)))
        return false;
    }
  }
  // Clears any text left from an earlier call, so that error is empty on success.
  error.clear();
  return true;
}

}  // namespace tools
