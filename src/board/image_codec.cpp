#include "board/image_codec.h"

#include "board/bit_reader.h"

namespace board {

namespace {

// Codes, least significant bit first as the decoder reads them; the six-bit
// codes carry d in their upper three bits.
constexpr unsigned kRepeatOne = 0b001;   // 1 0 0
constexpr unsigned kUpOne = 0b011;       // 1 1 0
constexpr unsigned kRepeatMany = 0b101;  // 1 0 1 d
constexpr unsigned kUpMany = 0b111;      // 1 1 1 d
constexpr int kShortBits = 3;
constexpr int kLongBits = 6;
// d = 0 stands for a run of 22; d = 1 for the byte two back (repeat codes) or
// above and to the right (up codes).
constexpr std::ptrdiff_t kLongRun = 22;
constexpr unsigned kSideStep = 1;
constexpr std::ptrdiff_t kMaxShortRun = 7;

// d of a six-bit code: three bits, the first the least significant; -1 when
// the input ran out.
int three_bits(BitReader& in) {
  int d = 0;
  for (int i = 0; i < 3; ++i) {
    const int b = in.bit();
    if (b < 0) return -1;
    d |= b << i;
  }
  return d;
}

// Collects codes into 16-bit words. The staging area holds the word being
// filled followed by the literals emitted meanwhile, which is where the
// reader finds them; it goes to the output once the word overflows.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : out_(out) {}

  void put(unsigned value, int bits) {
    word_ |= value << count_;
    if (count_ + bits <= 16) {
      count_ += bits;
      return;
    }
    flush();
    word_ = value >> (16 - count_);
    count_ += bits - 16;
  }

  void literal(uint8_t byte) {
    put(0, 1);
    staging_[staged_++] = byte;
  }

  // Writes out the staging area and gives the total bytes written.
  std::ptrdiff_t finish() {
    flush();
    return written_;
  }

 private:
  void flush() {
    out_[written_++] = static_cast<uint8_t>(word_);
    out_[written_++] = static_cast<uint8_t>(word_ >> 8);
    for (int i = 0; i < staged_; ++i) out_[written_++] = staging_[i];
    staged_ = 0;
    word_ = 0;
  }

  uint8_t* out_;
  std::ptrdiff_t written_ = 0;
  unsigned word_ = 0;
  int count_ = 0;
  // At most one literal per bit of the word.
  uint8_t staging_[16];
  int staged_ = 0;
};

// A run of n bytes of one code family: 22 at a time, then up to 7, then one.
void put_run(BitWriter& w, std::ptrdiff_t n, unsigned many, unsigned one) {
  while (n >= 2) {
    const std::ptrdiff_t d = n >= kLongRun ? 0 : (n < kMaxShortRun ? n : kMaxShortRun);
    w.put(many | static_cast<unsigned>(d) << kShortBits, kLongBits);
    n -= d == 0 ? kLongRun : d;
  }
  if (n == 1) w.put(one, kShortBits);
}

}  // namespace

std::ptrdiff_t image_codec_line_width(int32_t line_width, std::ptrdiff_t size) {
  return line_width > 1 && line_width <= size ? line_width : size;
}

ImageCodecResult image_codec_decode(const uint8_t* input, std::ptrdiff_t input_size,
                                    int32_t line_width, uint8_t* out, std::ptrdiff_t out_size) {
  if (input_size < 0) input_size = 0;
  BitReader in(input, input + input_size);
  const std::ptrdiff_t width = image_codec_line_width(line_width, out_size);
  std::ptrdiff_t pos = 0;
  auto result = [&](ImageCodecStop stop) { return ImageCodecResult{pos, in.consumed(), stop}; };
  // Copies up to n bytes, each from `back` positions before it.
  auto copy = [&](std::ptrdiff_t n, std::ptrdiff_t back) {
    if (pos < back) return false;
    for (; n > 0 && pos < out_size; --n, ++pos) out[pos] = out[pos - back];
    return true;
  };
  while (pos < out_size) {
    const int code = in.bit();
    if (code < 0) return result(ImageCodecStop::kInputExhausted);
    if (code == 0) {
      const int literal = in.byte();
      if (literal < 0) return result(ImageCodecStop::kInputExhausted);
      out[pos++] = static_cast<uint8_t>(literal);
      continue;
    }
    const int up = in.bit();
    const int many = up < 0 ? -1 : in.bit();
    if (many < 0) return result(ImageCodecStop::kInputExhausted);
    bool ok;
    if (many == 0) {
      ok = copy(1, up ? width : 1);
    } else {
      const int d = three_bits(in);
      if (d < 0) return result(ImageCodecStop::kInputExhausted);
      if (d == static_cast<int>(kSideStep))
        ok = copy(1, up ? width - 1 : 2);
      else
        ok = copy(d == 0 ? kLongRun : d, up ? width : 1);
    }
    if (!ok) return result(ImageCodecStop::kBadReference);
  }
  return result(ImageCodecStop::kOutputFull);
}

std::ptrdiff_t image_codec_encode(const uint8_t* in, std::ptrdiff_t n, int32_t line_width,
                                  uint8_t* out) {
  if (n < 1) return 0;
  const std::ptrdiff_t width = image_codec_line_width(line_width, n);
  BitWriter w(out);
  // Bytes from pos on equal to the byte `back` positions before each.
  auto run = [&](std::ptrdiff_t pos, std::ptrdiff_t back) {
    if (pos < back) return std::ptrdiff_t{0};
    std::ptrdiff_t r = 0;
    while (pos + r < n && in[pos + r] == in[pos + r - back]) ++r;
    return r;
  };
  // A repeat run compares with the one byte before the run.
  auto repeats = [&](std::ptrdiff_t pos) {
    std::ptrdiff_t r = 0;
    while (pos + r < n && in[pos + r] == in[pos - 1]) ++r;
    return r;
  };
  auto two_back = [&](std::ptrdiff_t pos) { return pos >= 2 && in[pos] == in[pos - 2]; };
  const unsigned side_step = kSideStep << kShortBits;

  w.literal(in[0]);
  std::ptrdiff_t pos = 1;
  // The first line has nothing above it.
  for (std::ptrdiff_t step = 0; step < width && pos < n; ++step) {
    const std::ptrdiff_t r = repeats(pos);
    if (r >= 1) {
      put_run(w, r, kRepeatMany, kRepeatOne);
      pos += r;
    } else if (two_back(pos)) {
      w.put(kRepeatMany | side_step, kLongBits);
      ++pos;
    } else {
      w.literal(in[pos++]);
    }
  }
  while (pos < n) {
    const std::ptrdiff_t r = repeats(pos);
    const std::ptrdiff_t u = run(pos, width);
    if (r == 0 && u == 0) {
      if (two_back(pos))
        w.put(kRepeatMany | side_step, kLongBits);
      else if (pos + 1 >= width && in[pos] == in[pos + 1 - width])
        w.put(kUpMany | side_step, kLongBits);
      else
        w.literal(in[pos]);
      ++pos;
    } else if (r < u) {
      put_run(w, u, kUpMany, kUpOne);
      pos += u;
    } else {
      put_run(w, r, kRepeatMany, kRepeatOne);
      pos += r;
    }
  }
  return w.finish();
}

std::vector<uint8_t> image_codec_encode(const std::vector<uint8_t>& pixels, int32_t line_width) {
  const auto size = static_cast<std::ptrdiff_t>(pixels.size());
  std::vector<uint8_t> out(static_cast<std::size_t>(image_codec_max_encoded_size(size)));
  out.resize(
      static_cast<std::size_t>(image_codec_encode(pixels.data(), size, line_width, out.data())));
  return out;
}

bool image_codec_decode_exactly(const std::vector<uint8_t>& stream, int32_t line_width,
                                std::size_t count, std::vector<uint8_t>& pixels) {
  pixels.assign(count, 0);
  const ImageCodecResult r =
      image_codec_decode(stream.data(), static_cast<std::ptrdiff_t>(stream.size()), line_width,
                         pixels.data(), static_cast<std::ptrdiff_t>(count));
  return r.stop == ImageCodecStop::kOutputFull &&
         r.consumed == static_cast<std::ptrdiff_t>(stream.size());
}

}  // namespace board
