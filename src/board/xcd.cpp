#include "board/xcd.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "board/bit_reader.h"

namespace board {

namespace {

constexpr uint8_t kHeader[kXcdHeaderSize] = {0x1B, 'X', 'C', 'D', 0, 0};

// The length code n of a reference: 2 to 6 are the lengths themselves, 7
// announces a length byte (v + 25, or the end marker 255), 8 to 25 stand for
// lengths 7 to 24. The code is read as a first bit c (n = c + 2) followed by
// "add 2" bits; once n reaches 22 one more bit decides between n and n + 2.
constexpr int kLengthByteCode = 7;
constexpr int kLastUnaryCode = 22;
constexpr int kEndMarker = 255;
constexpr int kLengthByteBias = 25;

// The length code n, or -1 when the input ran out.
int read_length_code(BitReader& in) {
  const int c = in.bit();
  if (c < 0) return -1;
  int n = c + 2;
  for (;;) {
    const int b = in.bit();
    if (b <= 0) return b < 0 ? -1 : n;
    const bool more = n < kLastUnaryCode;
    n += 2;
    if (!more) return n;
  }
}

// The high part h (0 to 31) of a distance, or -1 when the input ran out.
// "1" is 0; otherwise "0" and three bits form 0 to 7: 0 and 1 stand for 1
// and 2, larger values take one to three further bits for 3 to 31.
int read_distance_high(BitReader& in) {
  int b = in.bit();
  if (b != 0) return b < 0 ? -1 : 0;
  int h = 0;
  for (int i = 0; i < 3; ++i) {
    if ((b = in.bit()) < 0) return -1;
    h = 2 * h + b;
  }
  if (h <= 1) return h + 1;
  // Each step doubles, appends a bit and subtracts the offset that keeps the
  // ranges of the shorter codes free.
  constexpr struct { int offset, last; } kSteps[] = {{1, 6}, {7, 13}, {14, 31}};
  for (const auto& step : kSteps) {
    if ((b = in.bit()) < 0) return -1;
    h = 2 * h + b - step.offset;
    if (h <= step.last) break;
  }
  return h;
}

// Output side: the word that receives the bits is reserved in the output at
// the moment its first bit is put, so plain bytes put meanwhile follow it,
// which is where the reader finds them.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  void bit(unsigned b) {
    if (filled_ == 16) {
      word_at_ = out_.size();
      out_.push_back(0);
      out_.push_back(0);
      filled_ = 0;
    }
    out_[word_at_ + filled_ / 8] |= static_cast<uint8_t>(b << (filled_ % 8));
    ++filled_;
  }

  void byte(uint8_t v) { out_.push_back(v); }

 private:
  std::vector<uint8_t>& out_;
  std::size_t word_at_ = 0;
  int filled_ = 16;
};

int length_code(int length) {
  if (length < kLengthByteCode) return length;
  return length < kLengthByteBias ? length + 1 : kLengthByteCode;
}

// The "add 2" bits after the first bit, and whether a closing 0 follows.
int length_code_steps(int n) { return (n - 2 - (n & 1)) / 2; }
bool length_code_closed(int n) { return n < kLastUnaryCode + 2; }

void put_length_code(BitWriter& out, int n) {
  out.bit(n & 1);
  for (int i = length_code_steps(n); i > 0; --i) out.bit(1);
  if (length_code_closed(n)) out.bit(0);
}

// The bits of the high part of a distance after the leading "0" (h >= 1):
// three bits, most significant first, and up to three step bits; undoes the
// steps of read_distance_high from the last one back.
struct HighCode {
  unsigned prefix;  // the three-bit value
  int step_count;
  unsigned steps[3];
};

HighCode high_code(int h) {
  HighCode code{};
  if (h <= 2) {
    code.prefix = static_cast<unsigned>(h - 1);
    return code;
  }
  constexpr int kOffsets[] = {1, 7, 14};
  constexpr int kFirst[] = {3, 7, 14};
  int level = 0;
  while (level < 2 && h >= kFirst[level + 1]) ++level;
  code.step_count = level + 1;
  for (int i = level; i >= 0; --i) {
    const int doubled = h + kOffsets[i];
    code.steps[i] = doubled & 1;
    h = doubled >> 1;
  }
  code.prefix = static_cast<unsigned>(h);
  return code;
}

void put_distance_high(BitWriter& out, int h) {
  if (h == 0) {
    out.bit(1);
    return;
  }
  const HighCode code = high_code(h);
  out.bit(0);
  for (int i = 2; i >= 0; --i) out.bit((code.prefix >> i) & 1);
  for (int i = 0; i < code.step_count; ++i) out.bit(code.steps[i]);
}

void put_reference(BitWriter& out, int length, int distance) {
  out.bit(1);
  const int n = length_code(length);
  put_length_code(out, n);
  if (n == kLengthByteCode) out.byte(static_cast<uint8_t>(length - kLengthByteBias));
  if (length != 2) put_distance_high(out, distance >> 8);
  out.byte(static_cast<uint8_t>(distance & 0xFF));
}

void put_end_marker(BitWriter& out) {
  out.bit(1);
  put_length_code(out, kLengthByteCode);
  out.byte(kEndMarker);
}

// Sizes in bits, for choosing between token sequences.
constexpr uint32_t kLiteralBits = 9;

uint32_t distance_high_bits(int h) {
  if (h == 0) return 1;
  return 4 + static_cast<uint32_t>(high_code(h).step_count);
}

// A reference given the size of its distance's high part, which a length-2
// reference leaves out.
uint32_t reference_bits(int length, uint32_t high_bits) {
  const int n = length_code(length);
  uint32_t bits = 1 + 1 + static_cast<uint32_t>(length_code_steps(n)) + length_code_closed(n) + 8;
  if (n == kLengthByteCode) bits += 8;
  if (length != 2) bits += high_bits;
  return bits;
}

// References are looked up through chains of earlier positions with the same
// two bytes, nearest first; the search gives up after this many candidates.
constexpr int kSearchDepth = 256;

struct Step {
  int32_t length;  // 1 for a literal
  int32_t distance;
};

// The cheapest parse of data into literals and references: cost[i] is the
// fewest bits that produce data[0, i), reached by step[i].
std::vector<Step> cheapest_parse(const uint8_t* data, std::ptrdiff_t size) {
  constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> cost(static_cast<std::size_t>(size) + 1, kUnreached);
  std::vector<Step> step(static_cast<std::size_t>(size) + 1);
  std::vector<int32_t> head(1 << 16, -1);
  std::vector<int32_t> previous(static_cast<std::size_t>(size), -1);
  cost[0] = 0;

  auto relax = [&](std::ptrdiff_t to, uint32_t bits, Step how) {
    if (bits < cost[to]) {
      cost[to] = bits;
      step[to] = how;
    }
  };

  auto remember = [&](std::ptrdiff_t at) {
    if (at + 1 >= size) return;
    const unsigned key = data[at] | (data[at + 1] << 8);
    previous[at] = head[key];
    head[key] = static_cast<int32_t>(at);
  };

  for (std::ptrdiff_t i = 0; i < size;) {
    relax(i + 1, cost[i] + kLiteralBits, {1, 0});
    int longest = 1;
    if (i + 1 < size) {
      const unsigned key = data[i] | (data[i + 1] << 8);
      const int limit = static_cast<int>(std::min<std::ptrdiff_t>(kXcdMaxLength, size - i));
      int depth = kSearchDepth;
      for (int32_t at = head[key]; at >= 0 && i - at <= kXcdMaxDistance && depth-- > 0;
           at = previous[at]) {
        int length = 0;
        while (length < limit && data[at + length] == data[i + length]) ++length;
        if (length <= longest) continue;
        const int distance = static_cast<int>(i - at);
        const uint32_t high_bits = distance_high_bits(distance >> 8);
        // Nearer candidates come first, so any length not yet reached is
        // cheapest from this one.
        for (int l = longest + 1; l <= length; ++l) {
          if (l == 2 && distance > kXcdMaxShortDistance) continue;
          relax(i + l, cost[i] + reference_bits(l, high_bits), {l, distance});
        }
        longest = length;
        if (longest == limit) break;
      }
    }
    // A reference of the greatest length is taken as it stands: searching on
    // from every position it covers costs much time in long runs and gains
    // next to nothing.
    const std::ptrdiff_t next = i + (longest == kXcdMaxLength ? longest : 1);
    for (; i < next; ++i) remember(i);
  }

  std::vector<Step> steps;
  for (std::ptrdiff_t at = size; at > 0; at -= step[at].length) steps.push_back(step[at]);
  std::reverse(steps.begin(), steps.end());
  return steps;
}

}  // namespace

XcdResult xcd_decode(const uint8_t* input, std::ptrdiff_t input_size, uint8_t* out,
                     std::ptrdiff_t out_size) {
  std::ptrdiff_t pos = 0;
  if (input_size < kXcdHeaderSize) return {0, XcdStop::kInputExhausted};
  BitReader in(input + kXcdHeaderSize, input + input_size);
  auto exhausted = [&pos] { return XcdResult{pos, XcdStop::kInputExhausted}; };

  while (pos < out_size) {
    const int kind = in.bit();
    if (kind < 0) return exhausted();
    if (kind == 0) {
      const int literal = in.byte();
      if (literal < 0) return exhausted();
      out[pos++] = static_cast<uint8_t>(literal);
      continue;
    }

    const int n = read_length_code(in);
    if (n < 0) return exhausted();
    int length = n < kLengthByteCode ? n : n - 1;
    if (n == kLengthByteCode) {
      const int v = in.byte();
      if (v < 0) return exhausted();
      if (v == kEndMarker) return {pos, XcdStop::kEndMarker};
      length = v + kLengthByteBias;
    }
    int high = 0;
    if (length != 2 && (high = read_distance_high(in)) < 0) return exhausted();
    const int low = in.byte();
    if (low < 0) return exhausted();
    const std::ptrdiff_t distance = 256 * high + low;
    if (distance > pos) return {pos, XcdStop::kBadDistance};

    // Byte by byte, so a reference may repeat the bytes it is producing.
    const std::ptrdiff_t end = std::min(out_size, pos + length);
    for (; pos < end; ++pos) out[pos] = out[pos - distance];
  }
  return {pos, XcdStop::kOutputFull};
}

std::vector<uint8_t> xcd_encode(const uint8_t* data, std::ptrdiff_t size) {
  std::vector<uint8_t> out(kHeader, kHeader + kXcdHeaderSize);
  BitWriter writer(out);
  std::ptrdiff_t pos = 0;
  for (const Step& s : cheapest_parse(data, size)) {
    if (s.length == 1) {
      writer.bit(0);
      writer.byte(data[pos]);
    } else {
      put_reference(writer, s.length, s.distance);
    }
    pos += s.length;
  }
  put_end_marker(writer);
  return out;
}

}  // namespace board
