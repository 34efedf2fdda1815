#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "audio/mix_source.h"

namespace audio {

namespace {

constexpr double kBalanceLimit = 10;
constexpr double kCentreFactor = 0.8;
constexpr double kBalanceFactor = 0.2;
constexpr double kDelayFrames = 20;
// Gains beyond this make every non-zero sample clip; keeping them finite
// keeps gain x sample a number (an infinite gain times a silent 0 is not).
constexpr double kGainLimit = 1e9;

// v limited to lo ... hi; not a number gives otherwise.
double limit(double v, double lo, double hi, double otherwise) {
  if (std::isnan(v)) return otherwise;
  return std::min(std::max(v, lo), hi);
}

// A side's contribution, gain x sample rounded, added to the mix and limited.
inline void add_to(int16_t& mix, double gain, double sample) {
  // Beyond +-65,534 the sum clips whatever the mix held, so the product is
  // limited first to keep the conversion in range.
  const double product = std::min(std::max(gain * sample, -65534.0), 65534.0);
  const int32_t sum = mix + static_cast<int32_t>(std::lrint(product));
  mix = static_cast<int16_t>(std::min(std::max(sum, -kMixLimit), kMixLimit));
}

// One sample of the data at a byte offset that lies inside it.
template <bool kWide>
inline double sample_at(const uint8_t* data, int64_t offset) {
  if constexpr (kWide)
    return static_cast<int16_t>(data[offset] | data[offset + 1] << 8);
  else
    return (data[offset] - 128) * 256;
}

// Whether a sample at a byte offset lies completely inside the data.
template <bool kWide>
inline bool fits(int64_t offset, int32_t size) {
  return offset >= 0 && offset + (kWide ? 2 : 1) <= size;
}

// Exact steps: the sample at the rounded byte offset, aligned to the
// start of a sample of its side.
template <bool kWide, bool kStereo>
inline int64_t direct_offset(double position, bool right) {
  const int64_t offset = std::llrint(position);
  if constexpr (kWide && kStereo) return (offset & ~int64_t{3}) + (right ? 2 : 0);
  if constexpr (kWide) return offset & ~int64_t{1};
  if constexpr (kStereo) return right ? (offset | 1) : (offset & ~int64_t{1});
  return offset;
}

// One side's sample at a source position; false when it lies outside.
template <bool kWide, bool kStereo, bool kExact>
inline bool side_sample(const Channel& c, double position, bool right, double& value) {
  if constexpr (kExact) {
    const int64_t offset = direct_offset<kWide, kStereo>(position, right);
    if (!fits<kWide>(offset, c.size)) return false;
    value = sample_at<kWide>(c.data, offset);
    return true;
  } else {
    constexpr int32_t kWidth = kWide ? 2 : 1;
    constexpr int32_t kFrame = kWidth * (kStereo ? 2 : 1);
    const double frame = std::floor(position / kFrame);
    if (!(frame >= 0 && frame * kFrame < c.size)) return false;
    const int64_t offset = static_cast<int64_t>(frame) * kFrame + (right && kStereo ? kWidth : 0);
    if (!fits<kWide>(offset, c.size)) return false;
    const double fraction = (position - frame * kFrame) / kFrame;
    const double s = sample_at<kWide>(c.data, offset);
    value = s;
    if (fits<kWide>(offset + kFrame, c.size))
      value = s + fraction * (sample_at<kWide>(c.data, offset + kFrame) - s);
    return true;
  }
}

template <bool kWide, bool kStereo, bool kExact>
int32_t produce(Channel& c, int16_t* mix, int32_t frames) {
  double position = c.position;
  int32_t produced = 0;
  for (; produced < frames; ++produced) {
    double left, right;
    const bool has_left = side_sample<kWide, kStereo, kExact>(c, position - c.delay, false, left);
    const bool has_right = side_sample<kWide, kStereo, kExact>(c, position + c.delay, true, right);
    if (!has_left && !has_right) break;
    if (has_left) add_to(mix[2 * produced], c.left_gain, left);
    if (has_right) add_to(mix[2 * produced + 1], c.right_gain, right);
    position += c.step;
  }
  c.position = position;
  return produced;
}

using Producer = int32_t (*)(Channel&, int16_t*, int32_t);

// The eight routines by sample width, channel count and exact step.
constexpr Producer kProducers[2][2][2] = {
    {{produce<false, false, false>, produce<false, false, true>},
     {produce<false, true, false>, produce<false, true, true>}},
    {{produce<true, false, false>, produce<true, false, true>},
     {produce<true, true, false>, produce<true, true, true>}},
};

int32_t frame_bytes(const Channel& c) { return sound_frame_bytes(c.sound); }

}  // namespace

ChannelSettings channel_settings(Sound sound, double volume, double balance, double speed) {
  const double b = limit(balance, -kBalanceLimit, kBalanceLimit, 0);
  const double left = limit(kCentreFactor - kBalanceFactor * b, -1, 1, 0);
  const double right = limit(kCentreFactor + kBalanceFactor * b, -1, 1, 0);
  const double size = sound->size;
  const double frame = sound_frame_bytes(sound);
  ChannelSettings s;
  s.step =
      limit(static_cast<double>(sound->sample_rate) * frame * speed / kMixRate, -size, size, 0);
  s.delay = limit((right - left) * s.step * kDelayFrames, -size, size, 0);
  s.left_gain = limit(left * volume, -kGainLimit, kGainLimit, 0);
  s.right_gain = limit(right * volume, -kGainLimit, kGainLimit, 0);
  return s;
}

double channel_first_position(const Channel& c) { return -std::fabs(c.delay); }

double channel_last_position(const Channel& c) {
  return std::fabs(c.delay) + c.size - frame_bytes(c);
}

double channel_start(const Channel& c) {
  return c.step < 0 ? channel_last_position(c) : channel_first_position(c);
}

int32_t channel_produce(Channel& c, int16_t* mix, int32_t frames) {
  const bool wide = c.sound->bits_per_sample == 16;
  const bool stereo = c.sound->channels == 2;
  const bool exact = std::fabs(c.step) == frame_bytes(c);
  return kProducers[wide][stereo][exact](c, mix, frames);
}

bool channel_ran_out(const Channel& c) {
  auto outside = [&](double position) {
    const int64_t offset = std::llrint(position);
    return offset < 0 || offset > c.size - 1;
  };
  return outside(c.position + c.delay) && outside(c.position - c.delay);
}

bool channel_mix(Channel& c, int16_t* mix, int32_t frames) {
  int32_t done = 0;
  bool restarted = false;
  for (;;) {
    const int32_t produced = channel_produce(c, mix + 2 * done, frames - done);
    // A routine that stopped early found neither side in the data: that is
    // running out too, also where the rounded positions still touch it.
    const bool stopped = produced < frames - done;
    done += produced;
    if (!stopped && !channel_ran_out(c)) return true;
    if (--c.loops <= 0) return false;
    // A sound that gives no frame from its start can never play.
    if (restarted && produced == 0) return false;
    c.position = channel_start(c);
    restarted = true;
    if (done >= frames) return true;
  }
}

void mix_add(int16_t* mix, const int16_t* source, int32_t frames) {
  for (int32_t i = 0; i < 2 * frames; ++i) {
    const int32_t sum = mix[i] + source[i];
    mix[i] = static_cast<int16_t>(std::min(std::max(sum, -kMixLimit), kMixLimit));
  }
}

}  // namespace audio
