#include "board/image_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "board/word_stream.h"

using namespace board;

namespace {

using Bytes = std::vector<uint8_t>;

using StreamBuilder = test_streams::WordStream;

struct Decoded {
  Bytes out;
  board::ImageCodecResult result;
};

// Decodes into a buffer of exactly `count` bytes, filled with `fill` first, so
// that a sanitizer sees any access past either end.
Decoded decode(const Bytes& stream, int32_t line_width, std::size_t count, uint8_t fill = 0xEE) {
  Decoded d{Bytes(count, fill), {}};
  d.result =
      board::image_codec_decode(stream.data(), static_cast<std::ptrdiff_t>(stream.size()),
                                line_width, d.out.data(), static_cast<std::ptrdiff_t>(count));
  return d;
}

TEST(ImageCodecDecode, EveryCode) {
  struct Case {
    const char* what;
    StreamBuilder stream;
    int32_t line_width;
    Bytes expected;
  };
  const Case cases[] = {
      {"literal", StreamBuilder().literal(9), 1, {9}},
      {"repeat once", StreamBuilder().literal(4).bits("100"), 2, {4, 4}},
      {"repeat 22", StreamBuilder().literal(4).bits("101 000"), 23, Bytes(23, 4)},
      {"two back", StreamBuilder().literal(1).literal(2).bits("101 100"), 3, {1, 2, 1}},
      {"repeat 5", StreamBuilder().literal(3).bits("101 101"), 6, Bytes(6, 3)},
      {"repeat 7", StreamBuilder().literal(3).bits("101 111"), 8, Bytes(8, 3)},
      {"up once", StreamBuilder().literal(1).literal(2).bits("110"), 2, {1, 2, 1}},
      {"up 3",
       StreamBuilder().literal(1).literal(2).literal(3).bits("111 110"),
       3,
       {1, 2, 3, 1, 2, 3}},
      {"up right",
       StreamBuilder().literal(1).literal(2).literal(3).bits("111 100"),
       3,
       {1, 2, 3, 2}},
      {"up 22 overlapping its own output",
       StreamBuilder().literal(5).literal(6).bits("111 000"),
       2,
       {5, 6, 5, 6, 5, 6, 5, 6, 5, 6, 5, 6, 5, 6, 5, 6, 5, 6, 5, 6, 5, 6, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = decode(c.stream.bytes(), c.line_width, c.expected.size());
    EXPECT_EQ(d.out, c.expected);
    EXPECT_EQ(d.result.stop, board::ImageCodecStop::kOutputFull);
    EXPECT_EQ(d.result.consumed, static_cast<std::ptrdiff_t>(c.stream.bytes().size()));
  }
}

TEST(ImageCodecDecode, MalformedStreamsStopInsideTheBuffers) {
  struct Case {
    const char* what;
    Bytes stream;
    int32_t line_width;
    std::size_t count;
    Bytes expected;  // the whole output buffer afterwards, fill 0xEE
    board::ImageCodecStop stop;
  };
  using board::ImageCodecStop;
  const Case cases[] = {
      {"empty input", {}, 4, 2, {0xEE, 0xEE}, ImageCodecStop::kInputExhausted},
      {"one byte, no word", {0x00}, 4, 2, {0xEE, 0xEE}, ImageCodecStop::kInputExhausted},
      {"literal without its byte",
       StreamBuilder().bits("0").bytes(),
       4,
       2,
       {0xEE, 0xEE},
       ImageCodecStop::kInputExhausted},
      {"repeat at the start",
       StreamBuilder().bits("100").bytes(),
       4,
       2,
       {0xEE, 0xEE},
       ImageCodecStop::kBadReference},
      {"two back after one byte",
       StreamBuilder().literal(7).bits("101 100").bytes(),
       4,
       3,
       {7, 0xEE, 0xEE},
       ImageCodecStop::kBadReference},
      {"up on the first line",
       StreamBuilder().literal(7).bits("110").bytes(),
       4,
       8,
       {7, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
       ImageCodecStop::kBadReference},
      {"up right too early",
       StreamBuilder().literal(7).bits("111 100").bytes(),
       4,
       8,
       {7, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
       ImageCodecStop::kBadReference},
      {"run cut at the end",
       StreamBuilder().literal(2).bits("101 000").bytes(),
       4,
       5,
       {2, 2, 2, 2, 2},
       ImageCodecStop::kOutputFull},
      {"line width 1 means the whole output",
       StreamBuilder().literal(1).literal(2).bits("110").bytes(),
       1,
       3,
       {1, 2, 0xEE},
       ImageCodecStop::kBadReference},
      {"words run out",
       StreamBuilder().literal(3).bits("100 100 100 100 100").bytes(),
       4,
       8,
       {3, 3, 3, 3, 3, 3, 0xEE, 0xEE},
       ImageCodecStop::kInputExhausted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = decode(c.stream, c.line_width, c.count);
    EXPECT_EQ(d.out, c.expected);
    EXPECT_EQ(d.result.stop, c.stop);
  }
}

TEST(ImageCodecDecode, RandomGarbageNeverLeavesTheBuffers) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    Bytes stream(rng() % 40);
    for (auto& b : stream) b = static_cast<uint8_t>(rng());
    const std::size_t count = rng() % 50;
    // Under the sanitizers any stray access fails here; without them the
    // result fields must still be consistent.
    Decoded d = decode(stream, static_cast<int32_t>(rng() % 12) - 2, count);
    EXPECT_LE(d.result.written, static_cast<std::ptrdiff_t>(count));
    EXPECT_LE(d.result.consumed, static_cast<std::ptrdiff_t>(stream.size()));
  }
}

TEST(ImageCodecEncode, KnownStreams) {
  // A 1 x 1 image is one literal code: the word (bit 0) and the byte.
  EXPECT_EQ(board::image_codec_encode(Bytes{0x42}, 1), (Bytes{0x00, 0x00, 0x42}));
  EXPECT_TRUE(board::image_codec_encode(Bytes{}, 4).empty());

  // One colour, 32 x 32: a literal, then 1,023 repeated bytes as 46 runs of
  // 22, one of 7 and one of 4.
  const Bytes plain(32 * 32, 0x17);
  StreamBuilder expected;
  expected.literal(0x17);
  for (int i = 0; i < 46; ++i) expected.bits("101 000");
  expected.bits("101 111").bits("101 001");
  EXPECT_EQ(board::image_codec_encode(plain, 32), expected.bytes());
}

TEST(ImageCodecEncode, SixteenBitsStayUnwrittenUntilTheEnd) {
  // Four literals (4 bits) and two two-back codes (12 bits) fill one word
  // exactly: the output is that word and the four literals, no second word.
  const Bytes in = {1, 2, 3, 4, 3, 4};
  const Bytes out = board::image_codec_encode(in, 6);
  StreamBuilder expected;
  expected.literal(1).literal(2).literal(3).literal(4).bits("101 100 101 100");
  EXPECT_EQ(out, expected.bytes());
  EXPECT_EQ(out.size(), 2u + 4u);

  // One bit more starts a second word after the literals of the first.
  const Bytes longer = {1, 2, 3, 4, 3, 4, 5};
  StreamBuilder expected_longer;
  expected_longer.literal(1).literal(2).literal(3).literal(4).bits("101 100 101 100").literal(5);
  EXPECT_EQ(board::image_codec_encode(longer, 7), expected_longer.bytes());
}

TEST(ImageCodecEncode, CodeChoices) {
  struct Case {
    const char* what;
    Bytes in;
    int32_t line_width;
    StreamBuilder expected;
  };
  const Case cases[] = {
      // The first phase takes as many codes as the line width after the first
      // literal; the up run follows.
      {"up run on the second line",
       {1, 2, 3, 4, 1, 2, 3, 4},
       4,
       StreamBuilder().literal(1).literal(2).literal(3).literal(4).literal(1).bits("111 110")},
      // At position 4 a repeat run and an up run are both 1 long.
      {"a tie goes to the repeat run",
       {1, 8, 3, 8, 8},
       3,
       StreamBuilder().literal(1).literal(8).literal(3).bits("101 100").bits("100")},
      {"above and to the right",
       {1, 2, 3, 4, 5, 3},
       4,
       StreamBuilder().literal(1).literal(2).literal(3).literal(4).literal(5).bits("111 100")},
      {"a run of 30 is 22, 7 and 1", Bytes(31, 6), 31,
       StreamBuilder().literal(6).bits("101 000").bits("101 111").bits("100")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(board::image_codec_encode(c.in, c.line_width), c.expected.bytes());
  }
}

TEST(ImageCodecRoundTrip, AnyBytesAnyLineWidth) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t n = 1 + rng() % 300;
    // Few colours, so that every code family shows up.
    const unsigned colours = 1 + rng() % 5;
    Bytes in(n);
    for (auto& b : in) b = static_cast<uint8_t>(rng() % colours);
    const int32_t line_width = static_cast<int32_t>(rng() % 40) - 3;
    const Bytes stream = board::image_codec_encode(in, line_width);
    ASSERT_LE(static_cast<std::ptrdiff_t>(stream.size()),
              board::image_codec_max_encoded_size(static_cast<std::ptrdiff_t>(n)));
    Bytes out;
    ASSERT_TRUE(board::image_codec_decode_exactly(stream, line_width, n, out))
        << "n " << n << " width " << line_width;
    ASSERT_EQ(out, in) << "n " << n << " width " << line_width;
  }
}

TEST(ImageCodecEncode, WorstCaseSizeIsReached) {
  // Eleven literals and one two-back code need 17 bits: a second word for
  // one bit, 15 bytes for 12.
  const Bytes in = {0x3B, 0x03, 0xBB, 0x21, 0xD8, 0x7A, 0xFF, 0x01, 0xF5, 0xF4, 0x01, 0xF4};
  EXPECT_EQ(board::image_codec_encode(in, 50).size(), 15u);
  EXPECT_EQ(board::image_codec_max_encoded_size(12), 15);
  // One byte takes three: a word and the literal.
  EXPECT_EQ(board::image_codec_max_encoded_size(1), 3);
  EXPECT_EQ(board::image_codec_max_encoded_size(0), 0);
}

TEST(ImageCodecDecodeExactly, RejectsShortAndLongStreams) {
  const Bytes stream = board::image_codec_encode(Bytes{1, 2, 3}, 3);
  Bytes out;
  EXPECT_TRUE(board::image_codec_decode_exactly(stream, 3, 3, out));
  EXPECT_FALSE(board::image_codec_decode_exactly(stream, 3, 4, out));
  Bytes longer = stream;
  longer.push_back(0);
  EXPECT_FALSE(board::image_codec_decode_exactly(longer, 3, 3, out));
}

}  // namespace
