#include "board/xcd.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "board/word_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Decoded {
  Bytes out;
  board::XcdResult result;
};

// Decodes into a buffer of exactly out_size bytes, filled with fill first, so
// that a sanitizer sees any write past the end.
Decoded decode(const Bytes& stream, std::ptrdiff_t out_size, uint8_t fill = 0) {
  Decoded d{Bytes(static_cast<std::size_t>(out_size), fill), {}};
  d.result = board::xcd_decode(stream.data(), static_cast<std::ptrdiff_t>(stream.size()),
                               d.out.data(), out_size);
  return d;
}

Bytes written_part(const Decoded& d) {
  return Bytes(d.out.begin(), d.out.begin() + d.result.written);
}

const Bytes kHeader = {0x1B, 'X', 'C', 'D', 0, 0};

using test_streams::WordStream;

// A stream after the header.
WordStream after_header() { return WordStream(kHeader); }

// Puts the end marker.
void put_end_marker(WordStream& s) { s.bits("1 1110").byte(255); }

Bytes with_header(std::initializer_list<uint8_t> tokens) {
  Bytes b = kHeader;
  b.insert(b.end(), tokens);
  return b;
}

TEST(XcdDecode, HandAssembledStreams) {
  struct Case {
    const char* what;
    Bytes stream;
    std::string expected;
    board::XcdStop stop;
  };
  const Case cases[] = {
      // Bits 0 0 1 1 1 1 0 (two literals, end marker) in one word before the bytes.
      {"two literals", with_header({0x3C, 0x00, 'A', 'B', 0xFF}), "AB", board::XcdStop::kEndMarker},
      {"end marker before remaining input", with_header({0x3C, 0x00, 'A', 'B', 0xFF, 0, 0, 'C'}),
       "AB", board::XcdStop::kEndMarker},
      // A literal, then length 5 at distance 1 copying its own output.
      {"overlapping copy", with_header({0xEE, 0x03, 'x', 0x01, 0xFF}), "xxxxxx",
       board::XcdStop::kEndMarker},
      // The 17th bit fetches the second word, which follows the 16 literals.
      {"second word after the bytes of the first",
       with_header({0,   0,   'a', 'b', 'c', 'd', 'e', 'f',  'g',  'h', 'i',
                    'j', 'k', 'l', 'm', 'n', 'o', 'p', 0x1E, 0x00, 'q', 0xFF}),
       "abcdefghijklmnopq", board::XcdStop::kEndMarker},
      // A first token of length 2 at distance 1: nothing to copy from.
      {"distance before the start", with_header({0x01, 0x00, 0x01}), "",
       board::XcdStop::kBadDistance},
      {"header only", kHeader, "", board::XcdStop::kInputExhausted},
      {"short header", Bytes{0x1B, 'X', 'C'}, "", board::XcdStop::kInputExhausted},
      {"half a word", with_header({0x3C}), "", board::XcdStop::kInputExhausted},
      {"literal byte missing", with_header({0x3C, 0x00, 'A'}), "A",
       board::XcdStop::kInputExhausted},
      {"length byte missing", with_header({0x3C, 0x00, 'A', 'B'}), "AB",
       board::XcdStop::kInputExhausted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = decode(c.stream, 64, 0xEE);
    EXPECT_EQ(c.stop, d.result.stop);
    EXPECT_EQ(Bytes(c.expected.begin(), c.expected.end()), written_part(d));
    for (std::size_t i = c.expected.size(); i < d.out.size(); ++i) ASSERT_EQ(0xEE, d.out[i]);
  }
}

TEST(XcdDecode, LengthCodes) {
  struct Case {
    const char* code;  // after the leading 1 of a reference
    int length_byte;   // -1: none
    int length;
  };
  const Case cases[] = {
      {"0 0", -1, 2},
      {"1 0", -1, 3},
      {"0 10", -1, 4},
      {"1 10", -1, 5},
      {"0 110", -1, 6},
      {"0 1110", -1, 7},
      {"1 1110", -1, 8},
      {"0 1111111111 0", -1, 21},
      {"1 1111111111 0", -1, 22},
      {"0 11111111111", -1, 23},  // at 22 the bit decides; no closing 0
      {"1 11111111111", -1, 24},
      {"1 110", 0, 25},
      {"1 110", 254, 279},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    WordStream s = after_header();
    s.literal('z').bits("1").bits(c.code);
    if (c.length_byte >= 0) s.byte(static_cast<uint8_t>(c.length_byte));
    if (c.length != 2) s.bits("1");  // distance high part 0
    put_end_marker(s.byte(1));
    const Decoded d = decode(s.bytes(), 400);
    EXPECT_EQ(board::XcdStop::kEndMarker, d.result.stop);
    EXPECT_EQ(Bytes(static_cast<std::size_t>(c.length) + 1, 'z'), written_part(d));
  }
}

// A reference at distance 256 h + 7 after exactly that many bytes copies the
// first byte; with one byte fewer before it, it points before the start.
TEST(XcdDecode, DistanceHighCodes) {
  struct Case {
    const char* code;
    int high;
  };
  const Case cases[] = {{"1", 0},
                        {"0 000", 1},
                        {"0 001", 2},
                        {"0 010 0", 3},
                        {"0 011 1", 6},
                        {"0 100 0 0", 7},
                        {"0 101 1 0", 13},
                        {"0 101 1 1 0", 14},
                        {"0 110 0 0 0", 16},
                        {"0 111 1 1 0", 30},
                        {"0 111 1 1 1", 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const int distance = 256 * c.high + 7;
    for (int before : {distance, distance - 1}) {
      WordStream s = after_header();
      s.literal(0x5A);
      for (int i = 1; i < before; ++i) s.literal(0);
      put_end_marker(s.bits("1 10").bits(c.code).byte(7));  // length 3
      const Decoded d = decode(s.bytes(), 9000);
      if (before == distance) {
        EXPECT_EQ(board::XcdStop::kEndMarker, d.result.stop);
        ASSERT_EQ(before + 3, d.result.written);
        EXPECT_EQ(0x5A, d.out[before]);
        EXPECT_EQ(0, d.out[before + 1]);
      } else {
        EXPECT_EQ(board::XcdStop::kBadDistance, d.result.stop);
        EXPECT_EQ(before, d.result.written);
      }
    }
  }
}

TEST(XcdDecode, FullOutputCutsCopyAndStops) {
  // Literal, then length 5 at distance 1 into room for three bytes.
  const Bytes stream = with_header({0xEE, 0x03, 'x', 0x01, 0xFF});
  const Decoded d = decode(stream, 3);
  EXPECT_EQ(board::XcdStop::kOutputFull, d.result.stop);
  EXPECT_EQ(Bytes(3, 'x'), d.out);
  EXPECT_EQ(board::XcdStop::kOutputFull, decode(stream, 0).result.stop);
}

Bytes random_bytes(std::mt19937& rng, std::size_t n, int alphabet) {
  std::uniform_int_distribution<int> value(0, alphabet - 1);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(value(rng));
  return b;
}

// Data that needs references at every distance up to the limit: chunks copied
// from random earlier places, with random bytes between them.
Bytes repeats_at_all_distances(std::mt19937& rng, std::size_t n) {
  Bytes b = random_bytes(rng, 64, 256);
  std::uniform_int_distribution<int> choice(0, 3);
  while (b.size() < n) {
    if (choice(rng) == 0) {
      b.push_back(static_cast<uint8_t>(rng()));
      continue;
    }
    const std::size_t reach = std::min<std::size_t>(b.size(), board::kXcdMaxDistance);
    const std::size_t from = b.size() - std::uniform_int_distribution<std::size_t>(1, reach)(rng);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(2, 300)(rng);
    for (std::size_t i = 0; i < length; ++i) b.push_back(b[from + i]);
  }
  return b;
}

TEST(XcdEncode, RoundTrip) {
  std::mt19937 rng(7);
  Bytes periodic;
  for (int i = 0; i < 5000; ++i) periodic.push_back(static_cast<uint8_t>(i % 64 + i / 4096));
  const Bytes block = random_bytes(rng, board::kXcdMaxDistance, 256);
  Bytes repeated_block = block;
  repeated_block.insert(repeated_block.end(), block.begin(), block.end());

  struct Case {
    const char* what;
    Bytes data;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"two equal bytes", {9, 9}},
      {"long run", Bytes(20000, 7)},
      {"random bytes", random_bytes(rng, 3000, 256)},
      {"few symbols", random_bytes(rng, 20000, 3)},
      {"periodic rows", periodic},
      {"block repeated at the largest distance", repeated_block},
      {"repeats at all distances", repeats_at_all_distances(rng, 60000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes stream =
        board::xcd_encode(c.data.data(), static_cast<std::ptrdiff_t>(c.data.size()));
    ASSERT_GE(stream.size(), kHeader.size());
    EXPECT_EQ(kHeader, Bytes(stream.begin(), stream.begin() + 6));
    // Room for one byte more: the stream itself must say where it ends.
    const Decoded d = decode(stream, static_cast<std::ptrdiff_t>(c.data.size()) + 1);
    EXPECT_EQ(board::XcdStop::kEndMarker, d.result.stop);
    EXPECT_EQ(c.data, written_part(d));
  }
}

TEST(XcdEncode, FindsLongAndDistantReferences) {
  const Bytes run(20000, 7);
  EXPECT_LT(board::xcd_encode(run.data(), 20000).size(), 300u);  // 72 references

  // A block repeated at the largest distance costs little more than the block
  // in literals; one byte further apart the copy is out of reach.
  std::mt19937 rng(11);
  const Bytes block = random_bytes(rng, board::kXcdMaxDistance, 256);
  for (std::size_t gap : {0, 1}) {
    SCOPED_TRACE(gap);
    Bytes data = block;
    data.resize(block.size() + gap, 0);
    data.insert(data.end(), block.begin(), block.end());
    const std::size_t size =
        board::xcd_encode(data.data(), static_cast<std::ptrdiff_t>(data.size())).size();
    if (gap == 0) {
      EXPECT_LT(size, block.size() * 9 / 8 + 200);
    } else {
      EXPECT_GT(size, block.size() * 2);
    }
  }
}

// Every prefix of a valid stream decodes to a prefix of the data, never
// further than the output and never past the input.
TEST(XcdDecode, TruncatedStreams) {
  std::mt19937 rng(3);
  const Bytes data = repeats_at_all_distances(rng, 3000);
  const Bytes stream = board::xcd_encode(data.data(), static_cast<std::ptrdiff_t>(data.size()));
  std::ptrdiff_t previous = 0;
  for (std::size_t cut = 0; cut < stream.size(); ++cut) {
    const Bytes part(stream.begin(), stream.begin() + cut);
    const Decoded d = decode(part, static_cast<std::ptrdiff_t>(data.size()));
    ASSERT_GE(d.result.written, previous) << cut;
    previous = d.result.written;
    ASSERT_EQ(Bytes(data.begin(), data.begin() + d.result.written), written_part(d)) << cut;
    if (d.result.stop == board::XcdStop::kOutputFull) {
      ASSERT_EQ(static_cast<std::ptrdiff_t>(data.size()), d.result.written);
    } else {
      ASSERT_EQ(board::XcdStop::kInputExhausted, d.result.stop) << cut;
    }
  }
}

// Arbitrary bytes: the decoder stops inside both buffers, and it reports a
// full output exactly when it filled it.
TEST(XcdDecode, GarbageStaysInBounds) {
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    Bytes stream = kHeader;
    const Bytes tokens = random_bytes(rng, rng() % 200, 256);
    stream.insert(stream.end(), tokens.begin(), tokens.end());
    const std::ptrdiff_t out_size = static_cast<std::ptrdiff_t>(rng() % 600);
    const Decoded d = decode(stream, out_size);
    ASSERT_LE(d.result.written, out_size);
    ASSERT_EQ(d.result.stop == board::XcdStop::kOutputFull, d.result.written == out_size);
  }
}

}  // namespace
