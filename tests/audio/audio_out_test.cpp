// Programs as a user runs them with --audio-out: the WAV file holds the mix
// buffer by buffer, compared here with samples worked out by hand.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound_fixture.h"
#include "system/temp_dir.h"

using namespace audio;

namespace {

using Samples = std::vector<int16_t>;

const std::string kBuild = std::string(VORLIN_BINARY_DIR) + "/tools/vorlin-build";
const std::string kRun = std::string(VORLIN_BINARY_DIR) + "/src/vorlin";

constexpr size_t kWavHeader = 44;
constexpr size_t kBufferFrames = 4096;

struct Wav {
  std::string header;
  Samples samples;  // interleaved left, right
};

class AudioOut : public ::testing::Test {
 protected:
  // Builds the program and runs it headless into out.wav; the exit status.
  int run(const std::string& source, const std::string& options = "") {
    const std::string program = dir_.file("program.vsrc", source);
    const std::string image = dir_.at("program.vor");
    if (std::system((kBuild + " " + program + " -o " + image).c_str()) != 0) return -1;
    const std::string command = "QT_QPA_PLATFORM=offscreen " + kRun + " --headless " + options +
                                " --audio-out " + dir_.at("out.wav") + " " + image;
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  Wav wav() const {
    const std::string bytes = test_support::TempDir::read(dir_.at("out.wav"));
    Wav w;
    w.header = bytes.substr(0, kWavHeader);
    if (bytes.size() > kWavHeader) {
      w.samples.resize((bytes.size() - kWavHeader) / 2);
      std::memcpy(w.samples.data(), bytes.data() + kWavHeader, w.samples.size() * 2);
    }
    return w;
  }

  test_support::TempDir dir_;
};

uint32_t le32(const std::string& s, size_t at) {
  return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 |
         uint32_t{uint8_t(s[at + 3])} << 24;
}

// Sound a: 16-bit mono 22,050 Hz, 1000 2000 -3000 32767. Sound b: 16-bit
// mono 22,050 Hz, 20 samples 100 200 300 20000 500 600 ... 2000 (100 times
// the sample's number but for the fourth). Sound c: 8-bit mono 11,025 Hz,
// 128 255 0, that is 0, 32512 and -32768 as 16-bit values.
constexpr const char* kThreeSounds = R"(sounds
  a: rate=22050 tag=1 channels=1 bits=16
    e803d00748f4ff7f
  b: rate=22050 tag=1 channels=1 bits=16
    6400c8002c01204ef4015802bc0220038403e8034c04b00414057805dc054006a40608076c07d007
  c: rate=11025 tag=1 channels=1 bits=8
    80ff00

global
  function main
  sound a = @a
  sound b = @b
  sound c = @c

function main
  body
    sound_play
      sound_play_sound
        sound a
    sound_play
      sound_play_sound
        sound b
      sound_play_volume 1.25
      sound_play_balance 1
      sound_play_loop 2
    sound_play
      sound_play_sound
        sound c
    wait 1
)";

TEST_F(AudioOut, ThreeSoundsMixedFrameByFrame) {
  ASSERT_EQ(run(kThreeSounds), 0);
  const Wav w = wav();
  // The format: PCM, stereo, 22,050 Hz, 88,200 bytes a second, 16 bits.
  ASSERT_EQ(w.header.size(), kWavHeader);
  EXPECT_EQ(w.header.substr(0, 4), "RIFF");
  EXPECT_EQ(w.header.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(w.header, 4), 36 + 4 * kBufferFrames);
  EXPECT_EQ(le32(w.header, 20), 1u | 2u << 16);
  EXPECT_EQ(le32(w.header, 24), 22050u);
  EXPECT_EQ(le32(w.header, 28), 88200u);
  EXPECT_EQ(le32(w.header, 32), 4u | 16u << 16);
  EXPECT_EQ(w.header.substr(36, 4), "data");
  EXPECT_EQ(le32(w.header, 40), 4 * kBufferFrames);
  // All three end in the first buffer, so there is one.
  ASSERT_EQ(w.samples.size(), 2 * kBufferFrames);

  // a: exact steps at 0.8 on both sides: 800 1600 -2400 26214.
  // b: balance 1 gives the left 0.6 x 1.25 = 0.75 and the right 1.0 x 1.25;
  //    its delay, 0.4 x 2 x 20 = 16 bytes, starts it at -16, so the right
  //    reads sample j at frame j and the left sample j - 16: 125, 250, 375,
  //    25000, 625 ... 2500 on the right from frame 0, 75, 150, 225, 15000,
  //    375 ... 1500 on the left from frame 16. Both sides are out at frame
  //    36, where the second loop starts.
  // c: half a byte a frame, interpolated: 0, 16256, 32512, -128, -32768 and
  //    -32768 (the last sample alone), at 0.8: 0, 13005, 26010, -102, -26214,
  //    -26214 on both sides.
  // Channels are added in order, each sum limited to +-32767: the right of
  // frame 3 is 26214 + 25000, limited to 32767, then -102.
  Samples left(kBufferFrames, 0), right(kBufferFrames, 0);
  const Samples left_start = {800, 14605, 23610, 26112, -26214, -26214};
  const Samples right_start = {925, 14855, 23985, 32665, -25589, -25464};
  std::copy(left_start.begin(), left_start.end(), left.begin());
  std::copy(right_start.begin(), right_start.end(), right.begin());
  for (int16_t k = 0; k < 20; ++k) {
    const int16_t b = k == 3 ? 20000 : static_cast<int16_t>(100 * (k + 1));
    if (k >= 6) right[k] = static_cast<int16_t>(b * 5 / 4);
    right[36 + k] = static_cast<int16_t>(b * 5 / 4);
    left[16 + k] = left[52 + k] = static_cast<int16_t>(b * 3 / 4);
  }
  for (size_t j = 0; j < kBufferFrames; ++j) {
    EXPECT_EQ(w.samples[2 * j], left[j]) << "left " << j;
    EXPECT_EQ(w.samples[2 * j + 1], right[j]) << "right " << j;
  }
}

TEST_F(AudioOut, TheFileIsTheSameOnEveryRun) {
  ASSERT_EQ(run(kThreeSounds), 0);
  const std::string first = test_support::TempDir::read(dir_.at("out.wav"));
  ASSERT_EQ(run(kThreeSounds), 0);
  EXPECT_EQ(test_support::TempDir::read(dir_.at("out.wav")), first);
}

TEST_F(AudioOut, BuffersFollowTheTicks) {
  // A sound looping until the run ends after 10 ticks. The first tick fills
  // the three buffers; each later tick plays 55 ms, 4,851 bytes, and a
  // buffer that has been played is filled again: after 9 x 4,851 = 43,659
  // bytes, two of 16,384. Five buffers, every sample 1000 x 0.8.
  ASSERT_EQ(run(R"(sounds
  one: rate=22050 tag=1 channels=1 bits=16
    e803

global
  function main
  sound one = @one

function main
  body
    sound_play
      sound_play_sound
        sound one
      sound_play_loop 0
    wait 100
)",
                "--max-ticks 10"),
            0);
  const Wav w = wav();
  EXPECT_EQ(w.samples, Samples(5 * 2 * kBufferFrames, 800));
}

TEST_F(AudioOut, ACompressedSoundIsDecodedAndMixed) {
  // An IMA ADPCM file made by libsndfile, built into the image as it stands
  // (its wave format header in front of the compressed data).
  Samples ramp(3000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>((i % 200) * 100 - 10000);
  const std::vector<uint8_t> ima = sound_fixture::encode_wav(ramp, 1, 22050, SF_FORMAT_IMA_ADPCM);
  ASSERT_FALSE(ima.empty());
  dir_.file("ima.wav", std::string(ima.begin(), ima.end()));
  // What libsndfile decodes from it, frame by frame.
  sound_fixture::MemoryFile file{ima, 0};
  SF_VIRTUAL_IO io = {sound_fixture::mf_length, sound_fixture::mf_seek, sound_fixture::mf_read,
                      sound_fixture::mf_write, sound_fixture::mf_tell};
  SF_INFO info = {};
  SNDFILE* in = sf_open_virtual(&io, SFM_READ, &info, &file);
  ASSERT_NE(in, nullptr);
  Samples decoded(static_cast<size_t>(info.frames));
  decoded.resize(static_cast<size_t>(sf_readf_short(in, decoded.data(), info.frames)));
  sf_close(in);
  ASSERT_GE(decoded.size(), ramp.size());
  ASSERT_LE(decoded.size(), kBufferFrames);

  ASSERT_EQ(run(R"(sounds
  ima: file "ima.wav"

global
  function main
  sound ima = @ima

function main
  body
    sound_play
      sound_play_sound
        sound ima
    wait 1
)"),
            0);
  const Wav w = wav();
  ASSERT_EQ(w.samples.size(), 2 * kBufferFrames);
  for (size_t j = 0; j < kBufferFrames; ++j) {
    const int16_t expected =
        j < decoded.size() ? static_cast<int16_t>(std::nearbyint(0.8 * decoded[j])) : 0;
    ASSERT_EQ(w.samples[2 * j], expected) << j;
    ASSERT_EQ(w.samples[2 * j + 1], expected) << j;
  }
}

TEST_F(AudioOut, ARunWithoutSoundsLeavesAnEmptyWaveFile) {
  ASSERT_EQ(run("global\n  function main\n\nfunction main\n  body\n    wait 1\n"), 0);
  const Wav w = wav();
  EXPECT_EQ(le32(w.header, 40), 0u);
  EXPECT_TRUE(w.samples.empty());
}

TEST_F(AudioOut, AFileThatCannotBeWrittenEndsTheStart) {
  const std::string program = dir_.file("p.vsrc", "global\n  function main\n\nfunction main\n");
  ASSERT_EQ(std::system((kBuild + " " + program + " -o " + dir_.at("p.vor")).c_str()), 0);
  int status = std::system((kRun + " --headless --audio-out " + dir_.at("no/such/dir.wav") + " " +
                            dir_.at("p.vor") + " 2>/dev/null")
                               .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 251);
}

}  // namespace
