// XCD: the compressed form of the colour-table resource. A stream is a 6-byte
// header (0x1B "XCD" and two bytes the decoder ignores) followed by tokens:
// literal bytes and back references (length 2 to 279, distance up to 8,191)
// into the output, ended by an end marker. Token bits come from 16-bit
// little-endian words interleaved with the plain bytes in one byte stream.
//
// The run-time only decodes; the encoder serves the build-time tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace board {

constexpr std::ptrdiff_t kXcdHeaderSize = 6;
constexpr int kXcdMinLength = 2;
constexpr int kXcdMaxLength = 279;
constexpr int kXcdMaxDistance = 8191;
// A length-2 reference carries only the low distance byte.
constexpr int kXcdMaxShortDistance = 255;

// Why decoding stopped.
enum class XcdStop {
  kEndMarker,       // the stream's end marker was read
  kOutputFull,      // every output byte is written
  kInputExhausted,  // a read needed bytes past the end of the input
  kBadDistance,     // a reference pointed before the start of the output
};

struct XcdResult {
  std::ptrdiff_t written;  // output bytes produced, from the start
  XcdStop stop;
};

// Decodes the stream input[0, input_size), header included, into
// out[0, out_size). Never reads or writes outside those ranges, whatever the
// input holds; output bytes not produced keep their previous contents.
XcdResult xcd_decode(const uint8_t* input, std::ptrdiff_t input_size, uint8_t* out,
                     std::ptrdiff_t out_size);

// A complete stream (header, tokens, end marker) that decodes to
// data[0, size), for sizes below 2^31. Chooses the cheapest sequence of
// tokens in bits over the references that a bounded search finds.
std::vector<uint8_t> xcd_encode(const uint8_t* data, std::ptrdiff_t size);

}  // namespace board
