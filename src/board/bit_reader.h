// The bit reader shared by the colour-table (XCD) and image-codec decoders:
// bits come from 16-bit little-endian words, least significant first, and
// plain bytes are read from the same input position between words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace board {

class BitReader {
 public:
  BitReader(const uint8_t* begin, const uint8_t* end) : begin_(begin), pos_(begin), end_(end) {}

  // 0 or 1, or -1 when the input ran out. The register keeps a sentinel bit
  // above the unread bits, so a new word is fetched exactly when it runs
  // empty.
  int bit() {
    int b = register_ & 1;
    register_ >>= 1;
    if (register_ == 0) {
      if (end_ - pos_ < 2) return -1;
      const unsigned word = pos_[0] | (pos_[1] << 8);
      pos_ += 2;
      b = word & 1;
      register_ = (word >> 1) | 0x8000;
    }
    return b;
  }

  // The next plain byte, or -1 when the input ran out.
  int byte() { return pos_ == end_ ? -1 : *pos_++; }

  // Bytes of input read so far.
  std::ptrdiff_t consumed() const { return pos_ - begin_; }

 private:
  const uint8_t* begin_;
  const uint8_t* pos_;
  const uint8_t* end_;
  unsigned register_ = 0;
};

}  // namespace board
