// Streams assembled the way the XCD and image codec decoders consume them:
// the 16-bit word that carries the next code bits sits where its first bit
// is needed, and plain bytes put meanwhile follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace test_streams {

class WordStream {
 public:
  WordStream() = default;
  // A stream that starts with these bytes (a header).
  explicit WordStream(std::vector<uint8_t> start) : bytes_(std::move(start)) {}

  // Bits in reading order; spaces are ignored.
  WordStream& bits(std::string_view s) {
    for (char c : s) {
      if (c == ' ') continue;
      if (filled_ == 16) {
        word_at_ = bytes_.size();
        bytes_.insert(bytes_.end(), {0, 0});
        filled_ = 0;
      }
      if (c == '1') bytes_[word_at_ + filled_ / 8] |= static_cast<uint8_t>(1 << (filled_ % 8));
      ++filled_;
    }
    return *this;
  }
  WordStream& byte(uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  // The literal of both formats: a 0 bit and the byte.
  WordStream& literal(uint8_t b) { return bits("0").byte(b); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t word_at_ = 0;
  int filled_ = 16;
};

}  // namespace test_streams
