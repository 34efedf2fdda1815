// Fuzzes the image codec's decoder: the first two bytes give the line width
// (a signed little-endian number, so that widths of 1 and below and widths
// past the size are reached), the next two the number of pixels, the rest is
// the stream. Decoding must stay inside both buffers, account for what it
// read, leave the bytes it did not produce as they were, and whatever it
// produced must come back unchanged through the encoder and the decoder
// within the encoder's size bound.
#include "board/image_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint8_t kUntouched = 0xA5;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t width = static_cast<int16_t>(data[0] | data[1] << 8);
  const std::ptrdiff_t pixels = data[2] | data[3] << 8;
  const uint8_t* stream = data + 4;
  const auto stream_size = static_cast<std::ptrdiff_t>(size - 4);

  // Exactly sized, so that the sanitizer sees any access past the ends.
  std::vector<uint8_t> input(stream, stream + stream_size);
  std::vector<uint8_t> out(static_cast<size_t>(pixels), kUntouched);
  const board::ImageCodecResult result =
      board::image_codec_decode(input.data(), stream_size, width, out.data(), pixels);
  check(result.written >= 0 && result.written <= pixels);
  check(result.consumed >= 0 && result.consumed <= stream_size);
  check(result.stop != board::ImageCodecStop::kOutputFull || result.written == pixels);
  for (std::ptrdiff_t i = result.written; i < pixels; ++i) check(out[i] == kUntouched);

  const std::vector<uint8_t> produced(out.begin(), out.begin() + result.written);
  const std::vector<uint8_t> again = board::image_codec_encode(produced, width);
  check(static_cast<std::ptrdiff_t>(again.size()) <=
        board::image_codec_max_encoded_size(result.written));
  std::vector<uint8_t> back;
  check(board::image_codec_decode_exactly(again, width, produced.size(), back));
  check(back == produced);
  return 0;
}
