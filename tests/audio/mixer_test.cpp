/*
 * Checks the mixing of sound channels in stages: the gains, step and delay worked out from volume,
 * balance and speed, then the frames made from them, then loops and the limiting of sums. The
 * helper start turns settings into a channel; producing or mixing advances it, so a second call
 * goes on where the first stopped. Volume 1 at balance 0 gives gains of 0.8, and volume 1.25 gives
 * gains of 1, where samples come through unscaled.
 */
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sound_fixture.h"

using namespace values;
using namespace audio;

namespace {

using namespace sound_fixture;
using Samples = std::vector<int16_t>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A channel over a sound as sound_play starts it.
audio::Channel start(Sound sound, double volume = 1, double balance = 0, double speed = 1,
                     int32_t loops = 1) {
  return audio::channel_new(sound, audio::channel_settings(sound, volume, balance, speed), loops);
}

// The mix of one channel over `frames` frames, interleaved left and right.
Samples produce(audio::Channel& c, int32_t frames, int32_t* produced = nullptr) {
  Samples mix(static_cast<size_t>(2 * frames), 0);
  int32_t n = audio::channel_produce(c, mix.data(), frames);
  if (produced) *produced = n;
  return mix;
}

// Interleaves left and right sides.
Samples stereo(const Samples& left, const Samples& right) {
  Samples out;
  for (size_t i = 0; i < left.size(); ++i) {
    out.push_back(left[i]);
    out.push_back(right[i]);
  }
  return out;
}

// ---- Settings -----------------------------------------------------------------

TEST(ChannelSettings, BalanceGivesTheFactorsOfEachSide) {
  struct Case {
    double volume, balance, left, right;
  };
  // As the balance moves right, the left factor falls by 0.2 for each unit: 0.6 at 1, 0 at 4 and
  // -0.2 at 5, an inverted side, down to -1 at 9 and no further. A balance that is not a number
  // counts as 0, and such a volume gives silence.
  const Case cases[] = {
      {1, 0, 0.8, 0.8},    {1, 1, 0.6, 1.0},    {1, -1, 1.0, 0.6},   {2, 1, 1.2, 2.0},
      {1, 4, 0.0, 1.0},    {1, 5, -0.2, 1.0},   {1, 9, -1.0, 1.0},   {1, 1e9, -1.0, 1.0},
      {1, -12, 1.0, -1.0}, {1, kNaN, 0.8, 0.8}, {-1, 0, -0.8, -0.8}, {kNaN, 0, 0, 0},
  };
  Held sound(pcm16(Samples(10)));
  for (const Case& c : cases) {
    const audio::ChannelSettings s = audio::channel_settings(sound.value, c.volume, c.balance, 1);
    EXPECT_NEAR(s.left_gain, c.left, 1e-12) << c.volume << " " << c.balance;
    EXPECT_NEAR(s.right_gain, c.right, 1e-12) << c.volume << " " << c.balance;
  }
}

TEST(ChannelSettings, StepIsSourceBytesPerOutputFrame) {
  struct Case {
    int32_t rate, channels, bits;
    double speed, step;
  };
  // The step is frame bytes * rate / 22050 * speed: 2 * 2 * 1 = 4 for 8-bit stereo at 44,100 Hz.
  // Its size is limited to the 40 bytes of data, and a speed that is not a number gives 0.
  const Case cases[] = {
      {22050, 1, 16, 1, 2},    {22050, 2, 16, 1, 4},      {11025, 1, 16, 1, 1},
      {44100, 2, 8, 1, 4},     {22050, 1, 16, -1, -2},    {22050, 1, 16, 0, 0},
      {22050, 1, 16, kNaN, 0}, {22050, 1, 16, 1e300, 40}, {22050, 1, 16, -1e300, -40},
      {0, 1, 16, 1, 0},
  };
  for (const Case& c : cases) {
    Sound s = audio::sound_create(40);
    s->sample_rate = c.rate;
    s->channels = c.channels;
    s->bits_per_sample = c.bits;
    EXPECT_DOUBLE_EQ(audio::channel_settings(s, 1, 0, c.speed).step, c.step)
        << c.rate << " " << c.speed;
    release(s);
  }
}

TEST(ChannelSettings, TheLouderSideIsAheadByUpToTwentyFrames) {
  Held sound(pcm16(Samples(1000)));
  struct Case {
    double balance, speed, delay;
  };
  // The delay is in source bytes and moves the sides in opposite directions, so 16 puts them 32
  // bytes or 16 frames apart. It scales with the step, 8 at half speed, and takes its sign, so the
  // same side stays ahead when playing backwards. The 2000 is the size of the data.
  const Case cases[] = {
      {0, 1, 0}, {1, 1, 16}, {-1, 1, -16}, {10, 1, 80}, {1, -1, -16}, {1, 0.5, 8}, {1, 1e300, 2000},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(audio::channel_settings(sound.value, 1, c.balance, c.speed).delay, c.delay, 1e-9)
        << c.balance << " " << c.speed;
  }
}

// ---- Producing frames ---------------------------------------------------------

TEST(ChannelProduce, ExactStepTakesSamplesAsTheyAre) {
  Held sound(pcm16({1000, 2000, -3000, 32767}));
  audio::Channel c = start(sound.value);
  int32_t n;
  Samples mix = produce(c, 6, &n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(mix, stereo({800, 1600, -2400, 26214, 0, 0}, {800, 1600, -2400, 26214, 0, 0}));
}

TEST(ChannelProduce, EightBitSamplesCountFromTheMiddle) {
  // 8-bit stereo at 22,050 Hz: exact steps, left the even byte, right the odd.
  Held sound(pcm8({255, 0, 128, 129}, 2));
  audio::Channel c = start(sound.value, 1.25);  // gains 1
  // Byte 0 becomes -32768, which the limit of the mix raises to -32767; 129 is one above the
  // middle and becomes 256.
  EXPECT_EQ(produce(c, 2), stereo({32512, 0}, {-32768 + 1, 256}));
}

TEST(ChannelProduce, ElevenKilohertzInterpolatesHalfFrames) {
  Held sound(pcm16({0, 1000, 2000}, 1, 11025));
  audio::Channel c = start(sound.value);
  EXPECT_DOUBLE_EQ(c.step, 1);
  int32_t n;
  Samples mix = produce(c, 8, &n);
  EXPECT_EQ(n, 6);  // the last sample alone for its two half frames
  // A step of 1 is half a 2-byte frame, so the values before the gain are 0, 500, 1000, 1500, 2000
  // and 2000, each then times 0.8.
  const Samples side = {0, 400, 800, 1200, 1600, 1600, 0, 0};
  EXPECT_EQ(mix, stereo(side, side));
}

TEST(ChannelProduce, InterpolatedStereoSides) {
  Held sound(pcm16({0, 100, 1000, 2000}, 2, 11025));
  audio::Channel c = start(sound.value, 1.25);
  // At a step of 2 in frames of 4 bytes the second frame blends halfway: (0 + 1000) / 2 on the
  // left, (100 + 2000) / 2 on the right.
  EXPECT_EQ(produce(c, 5), stereo({0, 500, 1000, 1000, 0}, {100, 1050, 2000, 2000, 0}));
}

TEST(ChannelProduce, NegativeSpeedPlaysFromTheEnd) {
  Held sound(pcm16({1000, 2000, 3000, 4000}));
  audio::Channel c = start(sound.value, 1, 0, -1);
  EXPECT_DOUBLE_EQ(c.position, 6);
  const Samples side = {3200, 2400, 1600, 800, 0};
  EXPECT_EQ(produce(c, 5), stereo(side, side));
}

TEST(ChannelProduce, InterChannelDelay) {
  Samples samples(40);
  for (int i = 0; i < 40; ++i) samples[i] = static_cast<int16_t>(100 * (i + 1));
  Held sound(pcm16(samples));
  // Balance 1: the right side (1.0) is 16 frames ahead of the left (0.6).
  audio::Channel c = start(sound.value, 1, 1);
  int32_t n;
  Samples mix = produce(c, 60, &n);
  // The side ahead starts at the first sample and is done after 40 frames; the other begins 16
  // frames later, so the channel lasts 40 + 16.
  EXPECT_EQ(n, 56);
  for (int j = 0; j < 60; ++j) {
    const int16_t right = j < 40 ? samples[j] : 0;
    const int16_t left =
        j >= 16 && j < 56 ? static_cast<int16_t>(std::nearbyint(0.6 * samples[j - 16])) : 0;
    EXPECT_EQ(mix[2 * j], left) << j;
    EXPECT_EQ(mix[2 * j + 1], right) << j;
  }
}

TEST(ChannelProduce, ClipsTheSumInsteadOfWrapping) {
  Held loud(pcm16({32767, -32768, 30000}));
  Samples mix(6, 0);
  // Two channels add into one buffer: 30000 + 30000 would wrap to -5536 in 16 bits and is held at
  // 32767.
  for (int i = 0; i < 2; ++i) {
    audio::Channel c = start(loud.value, 1.25);  // gains 1
    audio::channel_produce(c, mix.data(), 3);
  }
  EXPECT_EQ(mix, stereo({32767, -32767, 32767}, {32767, -32767, 32767}));
}

TEST(ChannelProduce, HugeAndNegativeGainsStayDefined) {
  Held sound(pcm16({1, -1, 0}));
  for (double volume : {1e300, -1e300, double{INFINITY}}) {
    audio::Channel c = start(sound.value, volume);
    const int16_t sign = volume > 0 ? 1 : -1;
    // The sample 0 has to stay 0 even at infinite gain, where the plain product is not a number.
    EXPECT_EQ(produce(c, 3), stereo({int16_t(sign * 32767), int16_t(-sign * 32767), 0},
                                    {int16_t(sign * 32767), int16_t(-sign * 32767), 0}))
        << volume;
  }
}

// ---- Mixing with loops --------------------------------------------------------

TEST(ChannelMix, LoopsRestartAtTheStart) {
  Held sound(pcm16({1000, 2000, 3000}));
  audio::Channel c = start(sound.value, 1.25, 0, 1, 3);
  Samples mix(16, 0);
  EXPECT_TRUE(audio::channel_mix(c, mix.data(), 8));
  const Samples side = {1000, 2000, 3000, 1000, 2000, 3000, 1000, 2000};
  EXPECT_EQ(mix, stereo(side, side));
  // The count includes the round being played: two rounds of 3 frames are done and the third has
  // one frame left. The next call plays that frame and returns false.
  EXPECT_EQ(c.loops, 1);
  Samples rest(16, 0);
  EXPECT_FALSE(audio::channel_mix(c, rest.data(), 8));
  EXPECT_EQ(rest[0], 3000);
  EXPECT_EQ(rest[2], 0);
}

TEST(ChannelMix, BackwardsLoopsRestartAtTheEnd) {
  Held sound(pcm16({1000, 2000}));
  audio::Channel c = start(sound.value, 1.25, 0, -1, 2);
  Samples mix(10, 0);
  EXPECT_FALSE(audio::channel_mix(c, mix.data(), 5));
  EXPECT_EQ(mix, stereo({2000, 1000, 2000, 1000, 0}, {2000, 1000, 2000, 1000, 0}));
}

TEST(ChannelMix, EndlessLoopsFillEveryBuffer) {
  Held sound(pcm16({500}));
  audio::Channel c = start(sound.value, 1.25, 0, 1, audio::kEndlessLoops);
  Samples mix(2 * audio::kMixFrames, 0);
  EXPECT_TRUE(audio::channel_mix(c, mix.data(), audio::kMixFrames));
  EXPECT_EQ(mix, Samples(2 * audio::kMixFrames, 500));
}

TEST(ChannelMix, ASoundWithoutAWholeSampleEndsInsteadOfLoopingForever) {
  Sound half = pcm8({7});
  half->bits_per_sample = 16;  // one byte of 16-bit data
  // No 16-bit sample fits in one byte, so a round yields no frame and could not fill the buffer
  // however often it started again.
  audio::Channel c = start(half, 1, 0, 1, audio::kEndlessLoops);
  Samples mix(2 * audio::kMixFrames, 0);
  EXPECT_FALSE(audio::channel_mix(c, mix.data(), audio::kMixFrames));
  EXPECT_EQ(mix, Samples(2 * audio::kMixFrames, 0));
  release(half);
}

TEST(ChannelMix, APositionJustBeforeTheDataEndsTheChannel) {
  // Backwards at 0.7 bytes a frame the position passes -0.4, which rounds
  // into the data while its sample lies before it; the channel must end
  // rather than stay there for ever.
  Held sound(pcm16({100, 200}, 1, 7717));
  audio::Channel c = start(sound.value, 1, 0, -1);
  EXPECT_NEAR(c.step, -0.7, 1e-4);
  Samples mix(2 * audio::kMixFrames, 0);
  EXPECT_FALSE(audio::channel_mix(c, mix.data(), audio::kMixFrames));
}

TEST(ChannelMix, TheFastestSpeedsPlayAFrameAndLoop) {
  Held sound(pcm16({100, 200, 300}));
  for (double speed : {1e300, -1e300}) {
    audio::Channel c = start(sound.value, 1.25, 0, speed, 4);
    Samples mix(20, 0);
    EXPECT_FALSE(audio::channel_mix(c, mix.data(), 10));
    const int16_t first = speed > 0 ? 100 : 300;
    // The step is limited to the 6 bytes of data, so a round lasts one frame and four loops give
    // four frames.
    EXPECT_EQ(mix, stereo({first, first, first, first, 0, 0, 0, 0, 0, 0},
                          {first, first, first, first, 0, 0, 0, 0, 0, 0}))
        << speed;
  }
}

TEST(ChannelMix, SpeedZeroHoldsTheFirstSample) {
  Held sound(pcm16({-400, 5}));
  audio::Channel c = start(sound.value, 1.25, 0, 0);
  Samples mix(2 * audio::kMixFrames, 0);
  // At step 0 the position never leaves the data, so a single round goes on without end.
  EXPECT_TRUE(audio::channel_mix(c, mix.data(), audio::kMixFrames));
  EXPECT_EQ(mix, Samples(2 * audio::kMixFrames, -400));
}

TEST(MixAdd, LimitsLikeTheChannels) {
  Samples mix = {32000, -32000, 5, 0};
  const Samples source = {1000, -1000, -5, -32768};
  // The count is in frames, so 2 covers all four samples; 0 + -32768 comes out as -32767.
  audio::mix_add(mix.data(), source.data(), 2);
  EXPECT_EQ(mix, (Samples{32767, -32767, 0, -32767}));
}

}  // namespace
