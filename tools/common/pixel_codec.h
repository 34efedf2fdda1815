// The image codec of icon, picture and sprite records: a run-length coder
// over 8-bit pixels whose codes refer to the previous byte, the byte two
// back and the row above. The builder encodes palette indices with it; the
// dumper decodes records to show their pixels and re-encodes them to check
// that building the pixels gives the record back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

std::vector<uint8_t> encode_pixels(const std::vector<uint8_t>& pixels, int32_t line_width);

// Decodes exactly `count` pixels; false when the stream ends early or has
// bytes left over after the last pixel.
bool decode_pixels(const std::vector<uint8_t>& stream, int32_t line_width, size_t count,
                   std::vector<uint8_t>& pixels);

}  // namespace tools
