// The image codec: the compressed form of every icon, picture and sprite
// phase in the program image and of the pixels in sprite files. It is a
// run-length coder over 8-bit pixels whose codes repeat the previous byte,
// copy the byte two back, or copy from the row above. Code bits come from
// 16-bit little-endian words interleaved with the literal bytes in one
// stream; the stream has no header, the caller knows the pixel count and
// the line width (the image width) that the row-above codes use.
//
// Codes, bits in the order read:
//   0, byte      the literal byte
//   1 0 0        the previous byte once
//   1 0 1 d      (d: three bits, least significant first) d = 0: the previous
//                byte 22 times; d = 1: the byte two back once; else the
//                previous byte d times
//   1 1 0        the byte one line above once
//   1 1 1 d      d = 0: 22 bytes from the line above; d = 1: the byte one
//                line above and one to the right once; else d bytes from the
//                line above
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace board {

// Why decoding stopped.
enum class ImageCodecStop {
  kOutputFull,      // every requested byte is written
  kInputExhausted,  // a read needed bytes past the end of the input
  kBadReference,    // a code referred to a byte before the start of the output
};

struct ImageCodecResult {
  std::ptrdiff_t written;   // output bytes produced, from the start
  std::ptrdiff_t consumed;  // input bytes read
  ImageCodecStop stop;
};

// The line width the codes use for an image of `size` bytes: a width above
// the size or not above 1 stands for the whole size.
std::ptrdiff_t image_codec_line_width(int32_t line_width, std::ptrdiff_t size);

// Decodes input[0, input_size) into out[0, out_size). Never reads or writes
// outside those ranges, whatever the input holds: exhausted input, a full
// output and a reference before the start of the output all end decoding.
// A run that would pass the end of the output is cut there. Output bytes not
// produced keep their previous contents.
ImageCodecResult image_codec_decode(const uint8_t* input, std::ptrdiff_t input_size,
                                    int32_t line_width, uint8_t* out, std::ptrdiff_t out_size);

// The most bytes encode() writes for `size` input bytes. A literal costs a
// byte and one bit of a 16-bit word, any other code at most six bits for at
// least one byte; with L literals among the n bytes the output is at most
// L + (6n - 5L + 15) / 8 bytes (the words rounded up), at most (9n + 15) / 8.
// Below 5 bytes this is more than one and a half times the input.
constexpr std::ptrdiff_t image_codec_max_encoded_size(std::ptrdiff_t size) {
  return size < 1 ? 0 : (9 * size + 15) / 8;
}

// Encodes data[0, size) with the given line width into out, which holds at
// least max_encoded_size(size) bytes; returns the bytes written (0 for an
// empty input).
std::ptrdiff_t image_codec_encode(const uint8_t* data, std::ptrdiff_t size, int32_t line_width,
                                  uint8_t* out);

// Conveniences for the build-time tools and tests.

std::vector<uint8_t> image_codec_encode(const std::vector<uint8_t>& pixels, int32_t line_width);

// Decodes exactly `count` pixels; false when the stream ends early, refers
// before the start, or has bytes left over after the last pixel.
bool image_codec_decode_exactly(const std::vector<uint8_t>& stream, int32_t line_width,
                                std::size_t count, std::vector<uint8_t>& pixels);

}  // namespace board
