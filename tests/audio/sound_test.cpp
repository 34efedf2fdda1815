/*
 * Checks the sound functions on small hand-made sounds: a test builds a block, passes its handle
 * to an operation that may swap the block behind it, then compares samples, header fields and
 * often the handle itself. An equal handle means the block was kept, a different one that the
 * operation made a new block. Blocks are counted, so a test that shares a handle retains it first
 * and releases both ends. The compressed tests send a computed wave through libsndfile's encoder,
 * wrap the result as a sound and decode it with sound_to_pcm.
 */
#include "audio/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "core/image_format.h"
#include "sound_fixture.h"

using namespace values;
using namespace audio;

namespace {

using namespace sound_fixture;
using Samples = std::vector<int16_t>;
using Bytes = std::vector<uint8_t>;

// ---- Blocks and handles -----------------------------------------------------

TEST(SoundBlock, NewSoundsAndTheEmptySound) {
  // The empty block is only read here, so no reference is taken. Tests that pass it to a changing
  // function retain it first.
  Sound empty = SoundBlock::empty_block();
  EXPECT_EQ(empty->size, 0);
  EXPECT_EQ(empty->sample_rate, 22050);
  EXPECT_EQ(empty->format_tag, kFormatPcm);
  EXPECT_EQ(empty->channels, 1);
  EXPECT_EQ(empty->bits_per_sample, 16);
  EXPECT_DOUBLE_EQ(audio::sound_length(empty), 0.0);

  // A negative size counts as 0, and a new block starts with the one reference that Held gives
  // back.
  Held fresh(audio::sound_create(-5));
  EXPECT_EQ(fresh->refs, 1);
  EXPECT_EQ(fresh->size, 0);
  Held six(audio::sound_create(6));
  EXPECT_EQ(bytes(six.value), Bytes(6, 0));
}

TEST(SoundBlock, ChangesCopyASharedBlockAndKeepAPrivateOne) {
  Sound a = pcm16({1, 2, 3});
  Sound b = a;
  // Copying a handle copies only the pointer. Without this retain the block would count one holder
  // for two handles, so the resize would not see it as shared and the two releases would be one
  // too many.
  ValueTraits<Sound>::retain(b);
  audio::sound_resize(b, 4);
  EXPECT_NE(a, b);
  EXPECT_EQ(samples16(a), (Samples{1, 2, 3}));
  EXPECT_EQ(samples16(b), (Samples{1, 2}));
  Sound before = b;
  audio::sound_resize(b, 8);  // private now: changed in place, the new bytes zero
  EXPECT_EQ(b, before);
  EXPECT_EQ(samples16(b), (Samples{1, 2, 0, 0}));
  release(a);
  release(b);
}

// The empty block is shared by all its holders, so growing a handle to it must give that handle a
// new block. The second check reads the shared block again to prove that it did not grow.
TEST(SoundBlock, ResizingTheEmptySoundLeavesItEmpty) {
  Sound s = SoundBlock::empty_block();
  ValueTraits<Sound>::retain(s);
  audio::sound_resize(s, 4);
  EXPECT_FALSE(audio::sound_is_empty(s));
  EXPECT_EQ(SoundBlock::empty_block()->size, 0);
  release(s);
}

// An image record: size, rate, tag, channels, bits, then the data.
Bytes record(uint32_t size, uint32_t rate, uint16_t tag, uint8_t channels, uint8_t bits,
             const Bytes& data) {
  // Numbers are stored low byte first and the fields take 12 bytes, so the data starts at offset
  // 12. The size is written as given and is not checked against the length of the data.
  Bytes r = {uint8_t(size),
             uint8_t(size >> 8),
             uint8_t(size >> 16),
             uint8_t(size >> 24),
             uint8_t(rate),
             uint8_t(rate >> 8),
             uint8_t(rate >> 16),
             uint8_t(rate >> 24),
             uint8_t(tag),
             uint8_t(tag >> 8),
             channels,
             bits};
  for (uint8_t b : data) r.push_back(b);
  return r;
}

TEST(SoundBlock, ImageSoundsPointIntoTheImage) {
  Bytes pcm = record(4, 11025, 1, 1, 8, {1, 2, 3, 4});
  // The sound borrows its data from the vector, which must therefore outlive it and must not be
  // reallocated. The reference count holds a marker instead of a number of holders.
  Sound s = sound_from_image(pcm.data(), 4);
  EXPECT_EQ(s->refs, core::kImageBackedRefs);
  EXPECT_EQ(s->data, pcm.data() + 12);
  EXPECT_EQ(s->header_length, 0);
  EXPECT_EQ(s->sample_rate, 11025);

  Bytes header(20, 0);
  // The header length of a compressed sound is worked out from the extra-byte count at offset 16:
  // 18 fixed bytes + 2 extra ones = 20, here the whole data.
  header[16] = 2;  // two extra bytes
  Bytes adpcm = record(20, 22050, 17, 1, 4, header);
  Sound c = sound_from_image(adpcm.data(), 20);
  EXPECT_EQ(c->header_length, 20);
  // Only the heads were allocated, as the data lies in the vectors, so the heads are freed
  // directly instead of being released by count.
  core::mem_free(s);
  core::mem_free(c);
}

TEST(SoundBlock, UnshareGivesAnImageSoundAHeadOfItsOwn) {
  Bytes pcm = record(4, 22050, 1, 1, 8, {1, 2, 3, 4});
  Sound image_sound = sound_from_image(pcm.data(), 4);
  Sound s = image_sound;
  ValueTraits<Sound>::retain(s);
  audio::sound_unshare(s);
  EXPECT_NE(s, image_sound);
  EXPECT_EQ(s->refs, core::kImageBackedRefs);
  EXPECT_EQ(s->data, image_sound->data);  // still over the image data
  // The marker count survives both the retain and the unshare; it does not go up or down with the
  // holders.
  EXPECT_EQ(image_sound->refs, core::kImageBackedRefs);

  // Any other block is made private.
  Sound a = pcm8({5});
  Sound b = a;
  ValueTraits<Sound>::retain(b);
  audio::sound_unshare(b);
  EXPECT_NE(a, b);
  EXPECT_EQ(b->refs, 1);
  EXPECT_EQ(bytes(b), Bytes{5});
  release(a);
  release(b);
  core::mem_free(s);
  core::mem_free(image_sound);
}

// ---- Sample width and channels ----------------------------------------------

TEST(SoundFormat, SixteenBitsToEightRoundToTheNearestLevel) {
  // A sample is divided by 256, rounded and moved up by 128. 127 / 256 is just under a half and
  // gives 128, while 128 / 256 is a half and gives 129. 32640 would round to 256 and is limited to
  // 255.
  Sound s = pcm16({32767, 0, -32768, 127, 128, -129, 32639, 32640});
  s->channels = 2;
  s->sample_rate = 11025;
  audio::sound_to_8_bits(s);
  EXPECT_EQ(s->bits_per_sample, 8);
  EXPECT_EQ(s->channels, 2);
  EXPECT_EQ(s->sample_rate, 11025);
  EXPECT_EQ(bytes(s), (Bytes{255, 128, 0, 128, 129, 127, 255, 255}));
  release(s);
}

TEST(SoundFormat, EightBitsToSixteen) {
  // Each level is (byte - 128) x 256, so 255 gives 127 x 256 = 32512 and full scale is not reached
  // at the top, while 0 gives exactly -32768.
  Sound s = pcm8({0, 128, 255, 1});
  audio::sound_to_16_bits(s);
  EXPECT_EQ(s->bits_per_sample, 16);
  EXPECT_EQ(samples16(s), (Samples{-32768, 0, 32512, -32512}));
  release(s);
}

// Each row pairs a conversion with a sound already in its target format. The handle must stay the
// same, which shows that no new block was made, not merely that the samples are equal.
TEST(SoundFormat, ConversionsOnlyActOnTheirSourceFormat) {
  struct Case {
    void (*convert)(Sound&);
    Sound (*make)();
  };
  const Case cases[] = {
      {audio::sound_to_8_bits,
       [] {
         return pcm8({1, 2});
       }},
      {audio::sound_to_16_bits,
       [] {
         return pcm16({1, 2});
       }},
      {audio::sound_to_stereo,
       [] {
         return pcm16({1, 2}, 2);
       }},
      {audio::sound_to_mono,
       [] {
         return pcm16({1, 2}, 1);
       }},
  };
  for (const Case& c : cases) {
    Sound s = c.make();
    Sound before = s;
    c.convert(s);
    EXPECT_EQ(s, before);
    release(s);
  }
}

TEST(SoundFormat, StereoWritesEverySampleTwice) {
  Sound wide = pcm16({1, -2, 3});
  audio::sound_to_stereo(wide);
  EXPECT_EQ(wide->channels, 2);
  EXPECT_EQ(samples16(wide), (Samples{1, 1, -2, -2, 3, 3}));
  Sound narrow = pcm8({7, 9});
  audio::sound_to_stereo(narrow);
  EXPECT_EQ(bytes(narrow), (Bytes{7, 7, 9, 9}));
  release(wide);
  release(narrow);
}

TEST(SoundFormat, MonoHalvesTowardsZeroAndAlternatesEightBitRounding) {
  // The two sides are added and halved with the fraction dropped: (3 - 4) / 2 = -0.5 gives 0 and
  // (-3 - 4) / 2 = -3.5 gives -3. The last two pairs have sums beyond 16 bits, so the addition has
  // to be done in a wider type.
  Sound wide = pcm16({3, -4, -3, -4, 32767, 32767, -32768, -32767}, 2);
  audio::sound_to_mono(wide);
  EXPECT_EQ(wide->channels, 1);
  EXPECT_EQ(samples16(wide), (Samples{0, -3, 32767, -32767}));
  // (1, 2) at an even position gives 1, at an odd one 2.
  Sound narrow = pcm8({1, 2, 1, 2, 1, 2, 255, 255}, 2);
  audio::sound_to_mono(narrow);
  EXPECT_EQ(bytes(narrow), (Bytes{1, 2, 1, 255}));
  release(wide);
  release(narrow);
}

TEST(SoundFormat, HalfFramesLeaveZeroBytes) {
  // 6 bytes of 16-bit stereo: one whole frame and half of one.
  Sound s = pcm16({10, 20, 30}, 2);
  // Half of 6 bytes is 3. The whole frame gives (10 + 20) / 2 = 15, stored as the bytes 15 and 0,
  // and the odd byte left over must be 0 instead of part of the lone sample 30.
  audio::sound_to_mono(s);
  EXPECT_EQ(bytes(s), (Bytes{15, 0, 0}));
  release(s);
}

TEST(SoundFormat, SoundsWithoutFramesAreLeftAlone) {
  // PCM with lying headers: 0 or 255 channels, 24 or 0 bits.
  const int32_t layouts[][2] = {{0, 16}, {255, 16}, {1, 24}, {2, 0}};
  for (const auto& layout : layouts) {
    Sound s = pcm16({1, 2, 3, 4});
    s->channels = layout[0];
    s->bits_per_sample = layout[1];
    Sound before = s;
    // The same sound goes through all six functions, so the one comparison after them covers each.
    // Without a usable frame size there is nothing to convert or to divide by.
    audio::sound_to_8_bits(s);
    audio::sound_to_16_bits(s);
    audio::sound_to_stereo(s);
    audio::sound_to_mono(s);
    audio::sound_resample_by(s, 0.5);
    audio::sound_resample_to(s, 11025);
    EXPECT_EQ(s, before);
    // Appending such a sound adds nothing, and the first sound keeps its own samples.
    Sound joined = pcm16({5});
    audio::sound_append(joined, s);
    EXPECT_EQ(samples16(joined), Samples{5});
    release(joined);
    release(s);
  }
}

// ---- Length -------------------------------------------------------------------

TEST(SoundLength, FromTheBytesPerSecondOfTheFormat) {
  struct Case {
    int32_t size, rate, tag, channels, bits, header;
    double seconds;
  };
  // The length is (size - header) / bytes per second: (22070 - 20) / (22050 x 2 / 2) = 1. The
  // header is not limited to the size, so the result can be negative. In the last row INT32_MAX x
  // 4 does not fit in 32 bits.
  const Case cases[] = {
      {88200, 22050, 1, 2, 16, 0, 1.0},
      {11025, 11025, 1, 1, 8, 0, 1.0},
      {22070, 22050, 17, 2, 4, 20, 1.0},  // IMA ADPCM: bits / 8 is 0, so rate x channels / 2
      {4000, 0, 1, 2, 16, 0, 4000.0},     // no bytes per second: 1
      {100, 22050, 17, 1, 4, 120, -20 / 11025.0},  // a header longer than the data
      {10, INT32_MAX, 1, 2, 16, 0, 10 / (INT32_MAX * 4.0)},
  };
  for (const Case& c : cases) {
    Sound s = audio::sound_create(c.size);
    s->sample_rate = c.rate;
    s->format_tag = c.tag;
    s->channels = c.channels;
    s->bits_per_sample = c.bits;
    s->header_length = c.header;
    EXPECT_DOUBLE_EQ(audio::sound_length(s), c.seconds) << c.size << " " << c.tag;
    release(s);
  }
}

TEST(SoundLength, MpegTakesTheAverageBytesPerSecondOfItsHeader) {
  Sound s = audio::sound_create(30 + 4000);
  s->format_tag = 85;
  s->bits_per_sample = 0;
  s->header_length = 30;
  // The rate is read from offset 8 of the header, low byte first: 0x0FA0 = 4000. The 30 header
  // bytes are not counted, so 4000 / 4000 is one second.
  s->data[8] = 0xA0;  // 4000 bytes a second
  s->data[9] = 0x0F;
  EXPECT_DOUBLE_EQ(audio::sound_length(s), 1.0);
  s->data[8] = s->data[9] = 0;  // 0 counts as 1
  EXPECT_DOUBLE_EQ(audio::sound_length(s), 4000.0);
  release(s);
}

// ---- Resampling ---------------------------------------------------------------

TEST(SoundResample, InterpolatesLinearlyAndRoundsTheProduct) {
  struct Case {
    Samples in;
    int32_t channels;
    double x;
    Samples out;
  };
  // Output frame k is read at position k x factor, and past the last frame that frame is repeated.
  // The weighted difference is rounded before it is added: from 1 to 4 at a half step, 1.5 rounds
  // to 2 and 1 + 2 = 3, whereas rounding the sum 2.5 to even would give 2.
  const Case cases[] = {
      // Half steps: the last frame alone at the end.
      {{0, 100}, 1, 0.5, {0, 50, 100, 100}},
      // Ties round to even: 0 + 0.5 -> 0, 1 + 1.5 -> 3.
      {{0, 1, 4}, 1, 0.5, {0, 0, 1, 3, 4, 4}},
      {{0, -3}, 1, 0.5, {0, -2, -3, -3}},
      // Every second frame.
      {{1, 2, 3, 4, 5, 6}, 1, 2, {1, 3, 5}},
      // Stereo: both sides of one frame.
      {{0, 10, 100, 110}, 2, 0.5, {0, 10, 50, 60, 100, 110, 100, 110}},
      // d / x = 6 / 4 = 1.5 rounds to 2 bytes, one frame.
      {{7, 8, 9}, 1, 4, {7}},
  };
  for (const Case& c : cases) {
    Sound s = pcm16(c.in, c.channels);
    audio::sound_resample_by(s, c.x);
    EXPECT_EQ(samples16(s), c.out) << c.x;
    release(s);
  }
}

// The midpoint 127.5 goes to the even 128. Read as signed, 255 would be -1 and the midpoint would
// lie near 0.
TEST(SoundResample, EightBitSamplesInterpolateAsUnsignedBytes) {
  Sound s = pcm8({0, 255});
  audio::sound_resample_by(s, 0.5);
  EXPECT_EQ(bytes(s), (Bytes{0, 128, 255, 255}));
  release(s);
}

TEST(SoundResample, FactorsAreLimitedAndOneChangesNothing) {
  struct Case {
    double x;
    int32_t size;  // of 200 bytes of 16-bit mono
    bool same_block;
  };
  // Factors are held within 0.01 ... 100, which bounds the size of the result. NaN counts as 1,
  // and a factor of 1 must hand back the same block.
  const Case cases[] = {
      {1, 200, true},     {std::numeric_limits<double>::quiet_NaN(), 200, true},
      {0, 20000, false},                      // as 0.01: 100 times longer
      {-5, 20000, false}, {1e300, 2, false},  // as 100: 200 / 100 bytes
      {3, 66, false},                         // 66.67 rounds to 67, down to whole frames
  };
  for (const Case& c : cases) {
    Sound s = pcm16(Samples(100, 1000));
    Sound before = s;
    audio::sound_resample_by(s, c.x);
    EXPECT_EQ(s->size, c.size) << c.x;
    EXPECT_EQ(s == before, c.same_block) << c.x;
    release(s);
  }
}

TEST(SoundResample, ToARate) {
  // 44,100 bytes of 16-bit mono at 22,050 Hz to 11,025 Hz: 22,050 bytes.
  Sound s = pcm16(Samples(22050, 5));
  audio::sound_resample_to(s, 11025);
  EXPECT_EQ(s->size, 22050);
  EXPECT_EQ(s->sample_rate, 11025);
  // The same rate and rates out of 100 ... 200,000 change nothing.
  for (int32_t rate : {11025, 99, 200001, 0, -22050}) {
    Sound before = s;
    audio::sound_resample_to(s, rate);
    EXPECT_EQ(s, before) << rate;
  }
  // The upper limit itself is still accepted.
  audio::sound_resample_to(s, 200000);
  EXPECT_EQ(s->sample_rate, 200000);
  release(s);
}

// The factor is old rate / new rate = 0, which is raised to 0.01, so 4 bytes become 400. The sound
// then takes the requested rate, although its old one was unusable.
TEST(SoundResample, ARateOfZeroIsResampledByTheSmallestFactor) {
  Sound s = pcm16({1, 2});
  s->sample_rate = 0;
  audio::sound_resample_to(s, 22050);
  EXPECT_EQ(s->size, 400);
  EXPECT_EQ(s->sample_rate, 22050);
  release(s);
}

// With no samples to resample, only the rate changes, but it must not be written into the shared
// block, where all other holders of the empty sound would see it.
TEST(SoundResample, TheEmptySoundTakesTheRateInACopy) {
  Sound s = SoundBlock::empty_block();
  ValueTraits<Sound>::retain(s);
  audio::sound_resample_to(s, 44100);
  EXPECT_EQ(s->sample_rate, 44100);
  EXPECT_EQ(s->size, 0);
  EXPECT_EQ(SoundBlock::empty_block()->sample_rate, 22050);
  release(s);
}

// ---- Joining ------------------------------------------------------------------

TEST(SoundAppend, WidensChannelsBitsAndRateToTheLargerOnes) {
  // 8-bit mono 11,025 Hz + 16-bit stereo 22,050 Hz: 16-bit stereo 22,050 Hz.
  Sound first = pcm8({128, 255}, 1, 11025);
  Held second(pcm16({1, 2, 3, 4}, 2, 22050));
  audio::sound_append(first, second.value);
  EXPECT_EQ(first->bits_per_sample, 16);
  EXPECT_EQ(first->channels, 2);
  EXPECT_EQ(first->sample_rate, 22050);
  // The first sound becomes 0, 32512 in 16 bits, and doubling its rate puts 16256 between them and
  // repeats the last sample. Each value then appears on both sides, followed by the second sound
  // as it was.
  EXPECT_EQ(samples16(first),
            (Samples{0, 0, 16256, 16256, 32512, 32512, 32512, 32512, 1, 2, 3, 4}));
  // The second is unchanged for its other holders.
  EXPECT_EQ(samples16(second.value), (Samples{1, 2, 3, 4}));
  release(first);
}

TEST(SoundAppend, TheCommonRate) {
  struct Case {
    int32_t a, b, rate;
  };
  // The larger of the two rates picks the result: up to 11,050 gives 11,025, up to 22,100 gives
  // 22,050 and anything above gives 44,100. Two sounds above 44,100 are therefore both brought
  // down.
  const Case cases[] = {
      {8000, 11050, 11025}, {8000, 11051, 22050},  {8000, 22100, 22050},
      {8000, 22101, 44100}, {48000, 96000, 44100},
  };
  for (const Case& c : cases) {
    Sound first = pcm16({1, 2}, 1, c.a);
    Held second(pcm16({3}, 1, c.b));
    audio::sound_append(first, second.value);
    EXPECT_EQ(first->sample_rate, c.rate) << c.a << " " << c.b;
    release(first);
  }
}

// The loose 3 is dropped. If it stayed, 7 would land on the right side and the channels of the
// second sound would be swapped from there on.
TEST(SoundAppend, CutsTheFirstToWholeFrames) {
  Sound first = pcm16({1, 2, 3}, 2);  // a frame and a half
  Held second(pcm16({7, 8}, 2));
  audio::sound_append(first, second.value);
  EXPECT_EQ(samples16(first), (Samples{1, 2, 7, 8}));
  release(first);
}

// Both arguments are one block, so growing the first must not alter the size or data still to be
// read from the second; the samples appear exactly twice.
TEST(SoundAppend, ASoundJoinedToItself) {
  Sound s = pcm16({1, 2});
  audio::sound_append(s, s);
  EXPECT_EQ(samples16(s), (Samples{1, 2, 1, 2}));
  release(s);
}

// ---- Tones --------------------------------------------------------------------

TEST(SoundTone, LengthIsAWholeNumberOfPeriods) {
  struct Case {
    double frequency, seconds;
    int32_t samples;
  };
  // The periods are f x t rounded, at least one, and the samples are periods x 22050 / f rounded:
  // 300 x 0.5 = 150 periods, and 150 x 22050 / 300 = 11025. The NaN row comes out as one period at
  // 1 Hz.
  const Case cases[] = {
      {1000, 1, 22050},   // 1000 periods
      {300, 0.5, 11025},  // 150 periods
      {7, 0.01, 3150},    // less than one period: one
      {-440, 1, 22050},   // |f|
      {0, 2, 44100},      // f below 1 is 1: 2 periods of a second
      {1e9, 0, 2},        // f at most 11,025, one period
      {1000, -3, 22},     // t below 0 is 0: one period, 22.05 samples
      {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 22050},
  };
  for (const Case& c : cases) {
    Sound s = SoundBlock::empty_block();
    ValueTraits<Sound>::retain(s);
    audio::sound_set_tone(s, c.frequency, c.seconds);
    EXPECT_EQ(s->size, 2 * c.samples) << c.frequency << " " << c.seconds;
    EXPECT_EQ(s->sample_rate, 22050);
    EXPECT_EQ(s->channels, 1);
    EXPECT_EQ(s->bits_per_sample, 16);
    release(s);
  }
}

TEST(SoundTone, SamplesRunFromTheEndOfThePeriods) {
  // 5,512.5 Hz for a second: 5,512 periods (the tie to even), 22,048
  // samples, each a quarter period: sin(pi (N - k) / 2) for N = 22,048.
  Sound s = SoundBlock::empty_block();
  ValueTraits<Sound>::retain(s);
  audio::sound_set_tone(s, 5512.5, 1);
  Samples out = samples16(s);
  ASSERT_EQ(out.size(), 22048u);
  // Counting down from N makes the wave start downwards: for k = 1, 22,047 quarter periods leave a
  // remainder of 3 quarters, whose sine is -1.
  EXPECT_EQ((Samples(out.begin(), out.begin() + 5)), (Samples{0, -32767, 0, 32767, 0}));
  release(s);

  // 1,000 Hz: sample k is 32767 sin(pi 1000 (22050 - k) / 11025).
  s = SoundBlock::empty_block();
  ValueTraits<Sound>::retain(s);
  audio::sound_set_tone(s, 1000, 1);
  out = samples16(s);
  for (int32_t k : {0, 1, 2, 100, 22049}) {
    double expected =
        std::nearbyint(32767 * std::sin(std::numbers::pi * 1000 * (22050 - k) / 11025));
    EXPECT_EQ(out[k], expected) << k;
  }
  // A literal value backs up the formula above: one sample before the end of a period, the phase
  // is -2 pi 1000 / 22050, about -0.285, and 32767 times its sine is -9211.
  EXPECT_EQ(out[1], -9211);
  release(s);
}

// ---- Compressed sounds --------------------------------------------------------

Samples ramp(int32_t n, int32_t channels) {
  Samples s(static_cast<size_t>(n) * channels);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i / channels) * 0.03) +
                                (i % channels) * 1000);
  return s;
}

TEST(SoundToPcm, DecodesWhatLibsndfileEncoded) {
  struct Case {
    int subtype;
    int32_t tag, channels, rate;
    int32_t tolerance;  // largest difference from the original sample
  };
  // The codecs lose detail, so each row allows its own error: small for A-law and u-law, which
  // code every sample by itself, and larger for those that predict from earlier samples.
  const Case cases[] = {
      {SF_FORMAT_IMA_ADPCM, 17, 1, 22050, 1200}, {SF_FORMAT_IMA_ADPCM, 17, 2, 11025, 1200},
      {SF_FORMAT_MS_ADPCM, 2, 1, 22050, 1200},   {SF_FORMAT_GSM610, 49, 1, 8000, 3000},
      {SF_FORMAT_ALAW, 6, 1, 22050, 300},        {SF_FORMAT_ULAW, 7, 2, 44100, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const Samples original = ramp(2000, c.channels);
    Bytes wav = encode_wav(original, c.channels, c.rate, c.subtype);
    ASSERT_FALSE(wav.empty());
    Sound s = compressed_from_wav(wav);
    EXPECT_EQ(s->format_tag, c.tag);
    ASSERT_TRUE(audio::sound_to_pcm(s));
    EXPECT_EQ(s->format_tag, kFormatPcm);
    EXPECT_EQ(s->header_length, 0);
    EXPECT_EQ(s->bits_per_sample, 16);
    EXPECT_EQ(s->channels, c.channels);
    EXPECT_EQ(s->sample_rate, c.rate);
    Samples decoded = samples16(s);
    // Block codecs fill up their last block, so the result may be longer than the input. It must
    // not be shorter, or the loop below would read past its end.
    ASSERT_GE(decoded.size(), original.size());
    int32_t worst = 0;
    for (size_t i = 0; i < original.size(); ++i)
      worst = std::max(worst, std::abs(decoded[i] - original[i]));
    EXPECT_LE(worst, c.tolerance);
    release(s);
  }
}

TEST(SoundToPcm, MpegLayerThreeInAWaveHeader) {
  const Bytes stream = encode_mp3(ramp(22050, 1), 22050);
  if (stream.empty()) GTEST_SKIP() << "libsndfile encodes no MPEG here";
  // The wave format header of MPEG layer 3: 18 bytes and 12 extra ones.
  const Bytes header = {0x55, 0,  1, 0, 0x22, 0x56, 0, 0, 0xA0, 0x0F, 0, 0, 1, 0, 0,
                        0,    12, 0, 1, 0,    2,    0, 0, 0,    0x80, 1, 1, 0, 0, 0};
  Sound s = audio::sound_create(static_cast<int32_t>(header.size() + stream.size()));
  std::memcpy(s->data, header.data(), header.size());
  std::memcpy(s->data + header.size(), stream.data(), stream.size());
  // These fields are set by hand because a new sound is described as PCM; the header bytes copied
  // into its data do not change that.
  s->format_tag = 85;
  s->bits_per_sample = 0;
  s->header_length = static_cast<int32_t>(header.size());
  EXPECT_DOUBLE_EQ(audio::sound_length(s), stream.size() / 4000.0);
  ASSERT_TRUE(audio::sound_to_pcm(s));
  EXPECT_EQ(s->format_tag, kFormatPcm);
  EXPECT_EQ(s->sample_rate, 22050);
  EXPECT_EQ(s->channels, 1);
  // Layer 3 codes whole frames of samples, so the length need not match exactly; up to 1200
  // samples of 2 bytes either way are accepted.
  EXPECT_NEAR(s->size, 2 * 22050, 2 * 1200);  // the codec's padding aside
  release(s);
}

TEST(SoundToPcm, ConversionsOfACompressedSoundDecodeItFirst) {
  Bytes wav = encode_wav(ramp(1000, 1), 1, 22050, SF_FORMAT_IMA_ADPCM);
  Sound s = compressed_from_wav(wav);
  // A 4-bit compressed sound is neither 8 nor 16 bits wide, so it must first be decoded to 16-bit
  // PCM and then narrowed.
  audio::sound_to_8_bits(s);
  EXPECT_EQ(s->format_tag, kFormatPcm);
  EXPECT_EQ(s->bits_per_sample, 8);
  release(s);
}

TEST(SoundToPcm, LyingHeadersLeaveTheSoundCompressed) {
  const Bytes wav = encode_wav(ramp(1000, 1), 1, 22050, SF_FORMAT_IMA_ADPCM);
  // Field offsets in the wave format header.
  struct Lie {
    int32_t offset, bytes;
    uint32_t value;
  };
  const Lie lies[] = {
      {12, 2, 0},           // block alignment 0
      {12, 2, 65535},       // block alignment 65,535
      {2, 2, 0},            // no channels
      {2, 2, 65535},        // 65,535 channels
      {4, 4, 0},            // rate 0
      {4, 4, 0x80000000u},  // rate 2^31
      {18, 2, 0},           // samples per block 0
      {16, 2, 60000},       // extra bytes beyond the data
  };
  for (const Lie& lie : lies) {
    SCOPED_TRACE(lie.offset);
    Sound s = compressed_from_wav(wav);
    // Only the header bytes in the data are overwritten, low byte first. The channels and rate
    // that compressed_from_wav already copied into the block stay true, so the two descriptions
    // disagree.
    for (int32_t b = 0; b < lie.bytes; ++b) s->data[lie.offset + b] = uint8_t(lie.value >> (8 * b));
    // Decoded or left as it was; the sound stays usable either way.
    if (audio::sound_to_pcm(s)) {
      EXPECT_EQ(s->format_tag, kFormatPcm);
      EXPECT_TRUE(audio::sound_has_frames(s));
    } else {
      EXPECT_EQ(s->format_tag, 17);
    }
    // This must cope with both outcomes, a decoded sound and one that is still compressed.
    audio::sound_resample_to(s, 11025);
    (void)audio::sound_length(s);
    release(s);
  }
}

TEST(SoundToPcm, AHeaderLongerThanTheDataStaysCompressed) {
  Sound s = audio::sound_create(10);
  s->format_tag = 17;
  // The header would end 10 bytes past the data, so it must be refused before any of it is read.
  s->header_length = 20;
  EXPECT_FALSE(audio::sound_to_pcm(s));
  s->header_length = 4;  // shorter than a wave format header
  EXPECT_FALSE(audio::sound_to_pcm(s));
  EXPECT_EQ(s->format_tag, 17);
  release(s);
}

TEST(SoundToPcm, AnUnknownFormatStaysCompressed) {
  Sound s = audio::sound_create(18 + 100);
  s->format_tag = 0x1234;
  s->data[0] = 0x34;
  s->data[1] = 0x12;
  s->data[2] = 1;
  s->data[4] = 0x22;
  s->data[5] = 0x56;
  s->header_length = 18;
  Sound before = s;
  audio::sound_resample_by(s, 2);
  audio::sound_to_mono(s);
  // Both conversions try to decode first and give up when that fails, so the block and its tag
  // stay as they were.
  EXPECT_EQ(s, before);
  EXPECT_EQ(s->format_tag, 0x1234);
  release(s);
}

}  // namespace
