// The dumper reads any bytes without crashing: what does not fit is refused
// with a message naming the section, and whatever it reads it can describe.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "common/image_file.h"
#include "tools_fixture.h"

namespace tools::testing {
namespace {

const char* const kRich = R"(languages en cs
icons
  fill 3
maps
  2 1 fill 0:1
pictures
  3 2 fill 5
sprites
  phases=1 directions=2
    frame fill 1
    frame fill 2
sounds
  rate=8000 tag=2 channels=1 bits=8
    00112233445566778899aabbccddeeff0000
music
  data
    4d546864
global
  function main
  text t = "a" cs:"b"
  logic l = true
function main
  body
    wait 1
)";

// Reading, describing and printing must neither crash nor hang.
void dump_whatever(const Bytes& bytes) {
  ImageModel m;
  std::string error;
  if (!read_image(bytes.data(), bytes.size(), m, error)) {
    EXPECT_FALSE(error.empty());
    return;
  }
  std::vector<std::string> notes;
  std::string text = print_source(decompile(m, notes));
  try {
    build_bytes(text, "dump.vsrc");
  } catch (const SourceError&) {
  }
}

TEST(Malformed, EveryTruncationIsReadOrRefused) {
  Bytes image = build_bytes(kRich);
  for (size_t n = 0; n < image.size(); ++n) {
    Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
    ImageModel m;
    std::string error;
    EXPECT_FALSE(read_image(cut.data(), cut.size(), m, error)) << n;
    EXPECT_FALSE(error.empty());
  }
}

TEST(Malformed, CorruptedBytesNeverCrashTheDumper) {
  Bytes image = build_bytes(kRich);
  std::mt19937 random(3);
  // Every byte of the header and section table set to extremes, then random
  // damage anywhere.
  for (size_t at = 4; at < core::kStandardDataOffset; ++at)
    for (uint8_t v : {uint8_t{0}, uint8_t{0x7F}, uint8_t{0xFF}}) {
      Bytes bad = image;
      bad[at] = v;
      dump_whatever(bad);
    }
  for (int round = 0; round < 300; ++round) {
    Bytes bad = image;
    for (int k = 0; k < 4; ++k) bad[random() % bad.size()] = static_cast<uint8_t>(random());
    dump_whatever(bad);
  }
}

TEST(Malformed, MessagesNameWhatIsWrong) {
  Bytes image = build_bytes(kRich);
  auto error_of = [](const Bytes& bytes) {
    ImageModel m;
    std::string error;
    EXPECT_FALSE(read_image(bytes.data(), bytes.size(), m, error));
    return error;
  };
  Bytes bad_magic = image;
  bad_magic[3] = 2;
  EXPECT_NE(error_of(bad_magic).find("\"VOR\" or \"REL\""), std::string::npos);
  Bytes huge_section = image;
  const int kText = core::kSectionText;
  huge_section[16 + kText * 32 + 3] = 0x7F;
  EXPECT_NE(error_of(huge_section).find("section TEXT"), std::string::npos);
  Bytes many_blocks = image;
  many_blocks[16 + kText * 32 + 20] = 0xFF;  // extra word 1: language blocks
  EXPECT_NE(error_of(many_blocks).find("language blocks"), std::string::npos);
  Bytes many_sounds = image;
  many_sounds[16 + core::kSectionSound * 32 + 4] = 2;  // two records, one present
  EXPECT_NE(error_of(many_sounds).find("section SOUND: record 1"), std::string::npos);
  EXPECT_NE(error_of(Bytes(100, 0)).find("too short"), std::string::npos);
}

TEST(Carrier, ExecutablesCarryTheImageAfterTheRunTime) {
  Bytes runtime(3000, 0x90);
  std::memcpy(runtime.data(),
              "\x7F"
              "ELF",
              4);
  Bytes image = build_bytes(kRich);
  Bytes exe = carrier_executable(runtime, image);
  EXPECT_EQ(Bytes(exe.begin(), exe.begin() + 3000), runtime);
  Bytes found;
  std::string error;
  ASSERT_TRUE(image_in_file(exe, found, error)) << error;
  EXPECT_EQ(found, image);
  // A carrier used as the run-time gives up its old image.
  Bytes again = carrier_executable(exe, build_bytes("languages en\n"));
  ASSERT_TRUE(image_in_file(again, found, error)) << error;
  EXPECT_EQ(found, build_bytes("languages en\n"));
  EXPECT_EQ(again.size(), 3000 + found.size() + sizeof(core::CarrierTrailer));
  // An executable without an image is refused.
  EXPECT_FALSE(image_in_file(runtime, found, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tools::testing
