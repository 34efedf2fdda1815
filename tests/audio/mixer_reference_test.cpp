// The producing routines against a plain reading of their rules, frame by
// frame with every check, over many random channels: the routines skip the
// checks where both sides are surely inside, and must not differ anywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "audio/mixer.h"
#include "sound_fixture.h"

using namespace values;

namespace {

using Samples = std::vector<int16_t>;

// One side's sample, or false when it lies outside the data.
bool reference_sample(const audio::Channel& c, double position, bool right, double& value) {
  // Positions are byte offsets into the data. A frame takes 4 bytes in 16-bit stereo, 2 in 16-bit
  // mono or 8-bit stereo, and 1 in 8-bit mono.
  const bool wide = c.sound->bits_per_sample == 16;
  const bool stereo = c.sound->channels == 2;
  const int32_t width = wide ? 2 : 1;
  const int32_t frame = width * (stereo ? 2 : 1);
  auto fits = [&](int64_t offset) { return offset >= 0 && offset + width <= c.size; };
  auto sample = [&](int64_t offset) -> double {
    // The two bytes join low byte first, and the cast brings back the sign: FF FF is 65535, then
    // -1.
    if (wide) return static_cast<int16_t>(c.data[offset] | c.data[offset + 1] << 8);
    return (c.data[offset] - 128) * 256;
  };
  int64_t offset;
  if (std::fabs(c.step) == frame) {
    offset = std::llrint(position);
    // At an exact step samples are taken unblended from the rounded position, moved down to the
    // start of its frame. Division truncates towards zero, so negative offsets need the
    // correction: -3 becomes -4 instead of 0, which would lie inside the data.
    if (wide && stereo)
      offset = offset / 4 * 4 - (offset < 0 && offset % 4 ? 4 : 0) + (right ? 2 : 0);
    else if (wide || stereo)
      offset = offset - ((offset % 2 + 2) % 2) + (stereo && right ? 1 : 0);
    if (!fits(offset)) return false;
    value = sample(offset);
    return true;
  }
  const double index = std::floor(position / frame);
  // Compared as a double, so a position too large for int64_t never reaches the cast.
  if (index < 0 || index * frame >= c.size) return false;
  offset = static_cast<int64_t>(index) * frame + (stereo && right ? width : 0);
  if (!fits(offset)) return false;
  const double fraction = (position - index * frame) / frame;
  value = sample(offset);
  // The last frame has no successor to blend with and is held as it is.
  if (fits(offset + frame)) value += fraction * (sample(offset + frame) - value);
  return true;
}

// The limit on the product cannot alter the result: even -32768 + 70000 lies above 32767. The
// lower end is -32767, so a sum of -32768 is raised by one.
void reference_add(int16_t& mix, double gain, double sample) {
  double product = std::nearbyint(gain * sample);
  product = std::min(std::max(product, -70000.0), 70000.0);
  mix = static_cast<int16_t>(std::min(std::max(mix + product, -32767.0), 32767.0));
}

int32_t reference_produce(audio::Channel& c, int16_t* mix, int32_t frames) {
  int32_t n = 0;
  for (; n < frames; ++n) {
    double left, right;
    // The sides read 2 * delay bytes apart. A side outside the data leaves its mix sample alone,
    // and the channel ends only when both are outside.
    const bool has_left = reference_sample(c, c.position - c.delay, false, left);
    const bool has_right = reference_sample(c, c.position + c.delay, true, right);
    if (!has_left && !has_right) break;
    if (has_left) reference_add(mix[2 * n], c.left_gain, left);
    if (has_right) reference_add(mix[2 * n + 1], c.right_gain, right);
    c.position += c.step;
  }
  return n;
}

TEST(MixerReference, EveryRoutineReadsAsItsRulesSay) {
  std::mt19937 random(14);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  const int32_t rates[] = {22050, 11025, 44100, 8000, 22050, 7717};
  const double speeds[] = {1, -1, 0.5, -0.5, 2, 1.37, -0.7, 0};
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    const int32_t bytes = static_cast<int32_t>(random() % 300);
    Sound s = audio::sound_create(bytes);
    s->bits_per_sample = random() % 2 ? 16 : 8;
    s->channels = random() % 2 ? 2 : 1;
    s->sample_rate = rates[random() % 6];
    for (int32_t i = 0; i < bytes; ++i) s->data[i] = static_cast<uint8_t>(random());
    const double speed = trial % 3 == 0 ? uniform(-3, 3) : speeds[random() % 8];
    const audio::ChannelSettings settings =
        audio::channel_settings(s, uniform(-2, 3), uniform(-6, 6), speed);
    audio::Channel c = audio::channel_new(s, settings, 0);
    if (trial % 2 == 0) c.position = uniform(-20, bytes + 20.0);
    audio::Channel expected = c;

    Samples mix(600), wanted(600);
    // Both mixes begin with the same random samples, so a write to a side or frame that should
    // stay untouched shows up as a difference.
    for (size_t i = 0; i < mix.size(); ++i) mix[i] = wanted[i] = static_cast<int16_t>(random());
    const int32_t n = audio::channel_produce(c, mix.data(), 300);
    const int32_t reference = reference_produce(expected, wanted.data(), 300);
    ASSERT_EQ(n, reference);
    // Compared exactly: the position has to come out with the same rounding as one addition a
    // frame.
    ASSERT_EQ(c.position, expected.position);
    ASSERT_EQ(mix, wanted);
    ValueTraits<Sound>::release(s);
  }
}

}  // namespace
