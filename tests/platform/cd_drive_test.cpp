#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cd.h"

namespace {

// A disc image as libcdio reads it: a cue sheet and its raw audio, two
// tracks of 2 s and 1 s. Each 44,100 Hz frame of the first track holds
// 1000 and 3000 (left) and -1000, -3000 (right) in turn; the second track
// holds 500 on both sides.
class CdImageTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlin-cdimage-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::vector<int16_t> samples;
    for (int i = 0; i < 2 * 44100; ++i) {
      int16_t v = i % 2 ? 3000 : 1000;
      samples.insert(samples.end(), {v, int16_t(-v)});
    }
    for (int i = 0; i < 44100; ++i) samples.insert(samples.end(), {500, 500});
    FILE* bin = std::fopen((folder_ + "/disc.bin").c_str(), "wb");
    std::fwrite(samples.data(), sizeof(int16_t), samples.size(), bin);  // little-endian
    std::fclose(bin);
    FILE* cue = std::fopen((folder_ + "/disc.cue").c_str(), "w");
    std::fputs(
        "FILE \"disc.bin\" BINARY\n"
        "  TRACK 01 AUDIO\n"
        "    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n"
        "    INDEX 01 00:02:00\n",
        cue);
    std::fclose(cue);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(CdImageTest, TheDriveBackEndReadsTheTableAndTheAudioHalvedToTheMixRate) {
  const platform::CdBackend& cd = platform::cd_choose((folder_ + "/disc.cue").c_str());
  ASSERT_STREQ(cd.name, "libcdio");
  platform::CdToc toc;
  ASSERT_EQ(cd.disc(toc), platform::CdDisc::present);
  EXPECT_EQ(toc.tracks, 2);
  EXPECT_EQ(toc.start[0], 150);
  EXPECT_EQ(toc.start[1], 150 + 150);
  EXPECT_EQ(toc.start[2], 150 + 225);
  EXPECT_TRUE(toc.audio[0] && toc.audio[1]);
  // From the middle of a sector of track 1 into track 2.
  const int64_t first = 150 * 294 + 100;
  std::vector<int16_t> out(2 * 44100);
  int32_t frames = 150 * 294 - 100 + 10;
  ASSERT_EQ(cd.read(first, out.data(), frames), frames);
  EXPECT_EQ(out[0], 2000);
  EXPECT_EQ(out[1], -2000);
  EXPECT_EQ(out[2 * (frames - 11)], 2000);
  EXPECT_EQ(out[2 * (frames - 10)], 500);
  EXPECT_EQ(out[2 * (frames - 1) + 1], 500);
  // Past the end of the disc nothing is read.
  EXPECT_LT(cd.read(int64_t(375) * 294 - 5, out.data(), 100), 100);
  cd.release();
}

TEST_F(CdImageTest, ADiscThatGoesAwayWhilePlayingReadsShortAndThenCountsAsAbsent) {
  const platform::CdBackend& cd = platform::cd_choose((folder_ + "/disc.cue").c_str());
  platform::CdToc toc;
  ASSERT_EQ(cd.disc(toc), platform::CdDisc::present);
  std::vector<int16_t> out(2 * 1000);
  ASSERT_EQ(cd.read(150 * 294, out.data(), 1000), 1000);
  std::filesystem::resize_file(folder_ + "/disc.bin", 0);
  std::filesystem::remove(folder_ + "/disc.cue");
  EXPECT_EQ(cd.read(200 * 294, out.data(), 1000), 0);
  EXPECT_EQ(cd.disc(toc), platform::CdDisc::absent);
  EXPECT_EQ(cd.read(150 * 294, out.data(), 1000), 0);
  cd.release();
}

}  // namespace
