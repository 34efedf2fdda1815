// Fuzzes the XCD decoder: the first two bytes (little-endian) give the size
// of the output buffer, the rest is the stream. Whatever the stream holds,
// decoding must stay inside both buffers, leave the bytes it did not produce
// as they were, and what it produced (when short) must come back unchanged
// through the encoder and the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/xcd.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;
// The encoder's search costs far more than decoding; only outputs up to this
// size go through it, so that the decoder gets most of the runs.
constexpr std::ptrdiff_t kRoundTripLimit = 1024;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::ptrdiff_t out_size = data[0] | data[1] << 8;
  const uint8_t* stream = data + 2;
  const auto stream_size = static_cast<std::ptrdiff_t>(size - 2);

  // Exactly sized, so that the sanitizer sees any write past the end.
  std::vector<uint8_t> out(static_cast<size_t>(out_size), kUntouched);
  const board::XcdResult result = board::xcd_decode(stream, stream_size, out.data(), out_size);
  check(result.written >= 0 && result.written <= out_size);
  check(result.stop != board::XcdStop::kOutputFull || result.written == out_size);
  for (std::ptrdiff_t i = result.written; i < out_size; ++i) check(out[i] == kUntouched);

  if (result.written > kRoundTripLimit) return 0;
  const std::vector<uint8_t> again = board::xcd_encode(out.data(), result.written);
  // One byte of room more, so that the decoder stops at the end marker.
  std::vector<uint8_t> back(static_cast<size_t>(result.written) + 1, kUntouched);
  const board::XcdResult round =
      board::xcd_decode(again.data(), static_cast<std::ptrdiff_t>(again.size()), back.data(),
                        static_cast<std::ptrdiff_t>(back.size()));
  check(round.stop == board::XcdStop::kEndMarker && round.written == result.written);
  for (std::ptrdiff_t i = 0; i < result.written; ++i) check(back[i] == out[i]);
  return 0;
}
