// PNG files for the build-time tools: decoding into 32-bit RGBA pixels and
// encoding RGBA or 8-bit palette pixels. The run-time itself never reads
// PNG; the builder imports images through it and the dumper exports them.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A decoded image: width x height pixels of four bytes each (red, green,
// blue, alpha, alpha 255 opaque), rows from the top row down.
struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

// Decodes a PNG file held in memory. False when the bytes are not a PNG
// image that can be read.
bool png_decode(const std::vector<uint8_t>& file, RgbaImage& image);

// Encodes RGBA pixels (rows from the top) as a PNG file.
bool png_encode_rgba(const RgbaImage& image, std::vector<uint8_t>& file);

// Encodes width x height palette indices (rows from the top) as an 8-bit
// indexed PNG file with the given colour table of up to 256 entries, each
// 0xAARRGGBB.
bool png_encode_indexed(int32_t width, int32_t height, const std::vector<uint8_t>& indices,
                        const std::vector<uint32_t>& colours, std::vector<uint8_t>& file);

}  // namespace platform
