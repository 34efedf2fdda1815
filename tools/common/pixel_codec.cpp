/*
 * Packs 8-bit pixels into a stream of 16-bit code words mixed with literal bytes, and unpacks such
 * a stream. The encoder chooses between runs of the previous byte and runs of the row above, and
 * hands the codes to a bit writer that places each literal behind the word holding its flag bit.
 * The decoder fetches a new word only when it needs the next bit, so both sides agree on where
 * literals lie. Both also derive the row length by the same rule, and must be given the same line
 * width.
 */
#include "common/pixel_codec.h"

#include <algorithm>

namespace tools {
namespace {

// Codes, least significant bit first as the decoder reads them.
constexpr uint32_t kRepeatOne = 0b001;  // 1 0 0
constexpr uint32_t kUpOne = 0b011;      // 1 1 0
// In both long forms d is the run length, except that 0 means 22 and 1 selects a single byte from
// another place: two back here, above and one to the right for kUpN.
constexpr uint32_t kRepeatN = 0b101;    // 1 0 1, then three bits of d
constexpr uint32_t kUpN = 0b111;        // 1 1 1, then three bits of d

// Collects codes into 16-bit words; literal bytes emitted while a word is
// being filled follow that word in the output.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) { staging_ = {0, 0}; }

  // A word that is exactly full is not flushed until the next code arrives, because a literal
  // belonging to its last bit must still follow it. A code may straddle words: with 14 bits used,
  // a 6-bit code puts 2 bits here and 4 in the next word.
  void put(uint32_t value, int bits) {
    word_ |= value << count_;
    if (count_ + bits <= 16) {
      count_ += bits;
      return;
    }
    flush();
    word_ = value >> (16 - count_);
    count_ = count_ + bits - 16;
  }
  void literal(uint8_t byte) {
    // The flag bit goes first: it may flush the full word, and the byte then has to follow the new
    // one.
    put(0, 1);
    staging_.push_back(byte);
  }
  void finish() { flush(); }

 private:
  void flush() {
    // The first two staging bytes are reserved for the word, low byte first, so it lands ahead of
    // its literals.
    staging_[0] = static_cast<uint8_t>(word_);
    staging_[1] = static_cast<uint8_t>(word_ >> 8);
    out_.insert(out_.end(), staging_.begin(), staging_.end());
    staging_ = {0, 0};
    word_ = 0;
  }

  std::vector<uint8_t>& out_;
  std::vector<uint8_t> staging_;
  uint32_t word_ = 0;
  int count_ = 0;
};

// A run of n bytes of one code family: 22 at a time, then up to 7, then one.
void put_run(BitWriter& w, size_t n, uint32_t many, uint32_t one) {
  while (n >= 2) {
    // A run of 30 becomes 22, 7 and 1. The length d is never 1 here, as that value has its special
    // meaning; a single leftover byte takes the short code.
    size_t d = n >= 22 ? 0 : std::min<size_t>(n, 7);
    w.put(many | static_cast<uint32_t>(d) << 3, 6);
    n -= d == 0 ? 22 : d;
  }
  if (n == 1) w.put(one, 3);
}

}  // namespace

std::vector<uint8_t> encode_pixels(const std::vector<uint8_t>& in, int32_t line_width) {
  std::vector<uint8_t> out;
  const size_t n = in.size();
  if (n < 1) return out;
  // A line width that is 1 or less, or exceeds the pixel count, makes the whole input one row.
  size_t lw = line_width > 1 && static_cast<size_t>(line_width) <= n ? line_width : n;
  BitWriter w(out);
  auto repeats = [&](size_t pos) {
    size_t r = 0;
    while (pos + r < n && in[pos + r] == in[pos - 1]) ++r;
    return r;
  };
  auto ups = [&](size_t pos) {
    size_t u = 0;
    if (pos < lw) return u;
    while (pos + u < n && in[pos + u] == in[pos + u - lw]) ++u;
    return u;
  };
  w.literal(in[0]);
  size_t pos = 1;
  // Counts codes or runs, not pixels, so after a long run this loop goes on beyond the first row,
  // still without codes for the row above. Each step advances at least one pixel, so a full row
  // lies behind pos afterwards.
  for (size_t step = 0; step < lw && pos < n; ++step) {
    size_t r = repeats(pos);
    if (r >= 1) {
      put_run(w, r, kRepeatN, kRepeatOne);
      pos += r;
    } else if (pos >= 2 && in[pos] == in[pos - 2]) {
      w.put(kRepeatN | 1u << 3, 6);
      ++pos;
    } else {
      w.literal(in[pos++]);
    }
  }
  while (pos < n) {
    // The longer run wins, and a tie goes to the previous byte.
    size_t r = repeats(pos), u = ups(pos);
    if (r == 0 && u == 0) {
      if (pos >= 2 && in[pos] == in[pos - 2])
        w.put(kRepeatN | 1u << 3, 6);
      else if (pos + 1 >= lw && in[pos] == in[pos + 1 - lw])
        w.put(kUpN | 1u << 3, 6);
      else
        w.literal(in[pos]);
      ++pos;
    } else if (r < u) {
      put_run(w, u, kUpN, kUpOne);
      pos += u;
    } else {
      put_run(w, r, kRepeatN, kRepeatOne);
      pos += r;
    }
  }
  w.finish();
  return out;
}

bool decode_pixels(const std::vector<uint8_t>& in, int32_t line_width, size_t count,
                   std::vector<uint8_t>& out) {
  out.assign(count, 0);
  size_t lw = line_width > 1 && static_cast<size_t>(line_width) <= count ? line_width : count;
  size_t ip = 0, op = 0;
  uint32_t reg = 0;
  bool ok = true;
  auto bit = [&]() -> uint32_t {
    uint32_t b = reg & 1;
    reg >>= 1;
    // The top bit set at refill is a marker: when shifting leaves zero, the marker itself was just
    // taken out, all 16 bits are used up and the next word is due.
    if (reg == 0) {
      if (ip + 2 > in.size()) {
        ok = false;
        return 0;
      }
      uint32_t word = in[ip] | in[ip + 1] << 8;
      ip += 2;
      b = word & 1;
      reg = word >> 1 | 0x8000;
    }
    return b;
  };
  auto three = [&]() { return bit() | bit() << 1 | bit() << 2; };
  // Copies n bytes, each from `back` positions before it.
  auto copy = [&](size_t n, size_t back) {
    // Going byte by byte lets a run read what it has just written, and a run longer than the space
    // left is cut at count.
    for (; n > 0 && op < count; --n, ++op) {
      if (op < back) return false;
      out[op] = out[op - back];
    }
    return true;
  };
  while (op < count) {
    uint32_t b = bit();
    if (!ok) return false;
    bool done;
    if (b == 0) {
      if (ip >= in.size()) return false;
      out[op++] = in[ip++];
      continue;
    }
    uint32_t up = bit(), many = bit();
    if (!ok) return false;
    if (!many) {
      done = copy(1, up ? lw : 1);
    } else {
      uint32_t d = three();
      if (!ok) return false;
      if (d == 1 && up) {
        // The byte one line above and one to the right.
        done = op + 1 >= lw;
        if (done) {
          out[op] = out[op + 1 - lw];
          ++op;
        }
      } else if (d == 1) {
        done = copy(1, 2);
      } else
        done = copy(d == 0 ? 22 : d, up ? lw : 1);
    }
    if (!done) return false;
  }
  return true;
}

}  // namespace tools
