#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/wave_file.h"
#include "platform/cd.h"

namespace {

// A folder of two tracks with a gap: track01 at 11,025 Hz mono, 16-bit,
// sample n = 100 n for 150 frames (a sector's worth and some), track03 the
// same at 44,100 Hz stereo with the right side negated.
class CdFolderBackEndTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlin-cdfolder-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::vector<int32_t> mono, stereo;
    for (int n = 0; n < 150; ++n) {
      mono.push_back(100 * n);
      stereo.insert(stereo.end(), {100 * n, -100 * n});
    }
    fixture::write_wave(folder_ + "/track01.wav", 11025, 1, 16, mono);
    fixture::write_wave(folder_ + "/track03.wav", 44100, 2, 16, stereo);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(CdFolderBackEndTest, TracksAreResampledToTheMixRateAndGapsAreSilentDataTracks) {
  const platform::CdBackend& cd = platform::cd_choose(folder_.c_str());
  ASSERT_STREQ(cd.name, "folder");
  platform::CdToc toc;
  ASSERT_EQ(cd.disc(toc), platform::CdDisc::present);
  // 150 frames at 11,025 Hz: 1.02 sectors, so 2; the gap 300; 150 frames at
  // 44,100 Hz: 0.26 sectors, so 1.
  ASSERT_EQ(toc.tracks, 3);
  EXPECT_EQ(toc.start[0], 150);
  EXPECT_EQ(toc.start[1], 152);
  EXPECT_EQ(toc.start[2], 452);
  EXPECT_EQ(toc.start[3], 453);
  EXPECT_TRUE(toc.audio[0]);
  EXPECT_FALSE(toc.audio[1]);
  EXPECT_TRUE(toc.audio[2]);

  // The last 10 frames before the first track, then its first 301 frames:
  // two output frames a source frame, the odd ones half way, the last
  // source frame held, then silence to the end of the sector.
  std::vector<int16_t> out(2 * 311, 7);
  ASSERT_EQ(cd.read(150 * 294 - 10, out.data(), 311), 311);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], 0);
  for (int k = 0; k < 301; ++k) {
    int expected = k >= 300 ? 0 : k == 299 ? 14900 : k % 2 ? 100 * (k / 2) + 50 : 100 * (k / 2);
    EXPECT_EQ(out[2 * (10 + k)], expected) << k;
    EXPECT_EQ(out[2 * (10 + k) + 1], expected) << k;
  }
  // The gap, then every other frame of track 3, to the end of the disc.
  std::vector<int16_t> end(2 * 400, 7);
  ASSERT_EQ(cd.read(452 * 294 - 2, end.data(), 400), 296);
  EXPECT_EQ(end[0], 0);
  EXPECT_EQ(end[2 * 2 + 0], 0);
  EXPECT_EQ(end[2 * 3 + 0], 200);
  EXPECT_EQ(end[2 * 3 + 1], -200);
  EXPECT_EQ(end[2 * 76 + 0], 14800);
  EXPECT_EQ(end[2 * 77 + 0], 0);  // past the file, within the sector
  cd.release();
}

TEST_F(CdFolderBackEndTest, AnOpenDoorTakesTheDiscOutAndClosingReadsTheFolderAgain) {
  const platform::CdBackend& cd = platform::cd_choose(folder_.c_str());
  platform::CdToc toc;
  cd.door(true);
  EXPECT_EQ(cd.disc(toc), platform::CdDisc::door_open);
  std::vector<int16_t> out(2 * 10);
  EXPECT_EQ(cd.read(150 * 294, out.data(), 10), 0);
  std::filesystem::remove(folder_ + "/track03.wav");
  cd.door(false);
  ASSERT_EQ(cd.disc(toc), platform::CdDisc::present);
  EXPECT_EQ(toc.tracks, 1);
}

}  // namespace
