#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "audio/mix_source.h"

using namespace values;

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

// x rounded to the nearest integer, ties to even, for |x| below 2^51: adding
// and taking away 1.5 x 2^52 leaves no fraction. The same result as lrint
// in the default rounding mode, without its call.
inline double round_even(double x) {
  constexpr double kShift = 6755399441055744.0;
  return (x + kShift) - kShift;
}

// A side's contribution, gain x sample rounded, added to the mix and limited.
inline void add_to(int16_t& mix, double gain, double sample) {
  // Beyond +-65,534 the sum clips whatever the mix held, so the product is
  // limited first to keep the conversion in range.
  const double product = std::min(std::max(gain * sample, -65534.0), 65534.0);
  const int32_t sum = mix + static_cast<int32_t>(round_even(product));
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

// Reads one side of a channel at a source position (in bytes), in one of the
// eight layouts: sample width, channel count, exact step.
template <bool kWide, bool kStereo, bool kExact>
struct Reader {
  static constexpr int32_t kWidth = kWide ? 2 : 1;
  static constexpr int32_t kFrame = kWidth * (kStereo ? 2 : 1);
  // Exact for the frame sizes 1, 2 and 4: the same as dividing by them.
  static constexpr double kPerFrame = 1.0 / kFrame;

  const uint8_t* data;
  int32_t size;

  // Exact steps: the sample at the rounded byte offset, aligned to the
  // start of a sample of its side.
  static int64_t direct_offset(double position, bool right) {
    const int64_t offset = static_cast<int64_t>(round_even(position));
    if constexpr (kWide && kStereo) return (offset & ~int64_t{3}) + (right ? 2 : 0);
    if constexpr (kWide) return offset & ~int64_t{1};
    if constexpr (kStereo) return right ? (offset | 1) : (offset & ~int64_t{1});
    return offset;
  }

  // The side's sample at a position that lies in the data with the frame
  // after it (safe_frames says where).
  double inside(double position, bool right) const {
    if constexpr (kExact) {
      return sample_at<kWide>(data, direct_offset(position, right));
    } else {
      // Positions here are not negative: truncation is the floor.
      const int64_t frame = static_cast<int64_t>(position * kPerFrame);
      const int64_t offset = frame * kFrame + (right && kStereo ? kWidth : 0);
      const double fraction = (position - static_cast<double>(frame * kFrame)) * kPerFrame;
      const double s = sample_at<kWide>(data, offset);
      return s + fraction * (sample_at<kWide>(data, offset + kFrame) - s);
    }
  }

  // The side's sample at any position; false when it lies outside. At the
  // last frame the interpolation takes its sample alone.
  bool anywhere(double position, bool right, double& value) const {
    if constexpr (kExact) {
      const int64_t offset = direct_offset(position, right);
      if (!fits<kWide>(offset, size)) return false;
      value = sample_at<kWide>(data, offset);
      return true;
    } else {
      // Beyond a frame past the end the sample cannot be there (and the
      // conversion below stays in range).
      if (!(position >= 0) || position >= static_cast<double>(size) + kFrame) return false;
      const int64_t frame = static_cast<int64_t>(position * kPerFrame);
      const int64_t offset = frame * kFrame + (right && kStereo ? kWidth : 0);
      if (!fits<kWide>(offset, size)) return false;
      const double fraction = (position - static_cast<double>(frame * kFrame)) * kPerFrame;
      const double s = sample_at<kWide>(data, offset);
      value = s;
      if (fits<kWide>(offset + kFrame, size))
        value = s + fraction * (sample_at<kWide>(data, offset + kFrame) - s);
      return true;
    }
  }

  // How many of the next `frames` frames, from `position` on, read both
  // sides at positions from 0 to the start of the last frame less a byte,
  // where inside() may read without checks. A byte of margin at both ends
  // covers what adding the step frame by frame drifts from position + j x
  // step (far less over a buffer).
  int32_t safe_frames(double position, double step, double delay, int32_t frames) const {
    const double lo = 1;
    const double hi = static_cast<double>(size / kFrame - 1) * kFrame - 2;
    const double left = position - std::fabs(delay), right = position + std::fabs(delay);
    if (!(left >= lo && right <= hi)) return 0;
    double n = frames;
    if (step > 0) n = std::min(n, std::floor((hi - right) / step) + 1);
    if (step < 0) n = std::min(n, std::floor((left - lo) / -step) + 1);
    return static_cast<int32_t>(n);
  }
};

template <bool kWide, bool kStereo, bool kExact>
int32_t produce(Channel& c, int16_t* mix, int32_t frames) {
  const Reader<kWide, kStereo, kExact> reader{c.data, c.size};
  const double step = c.step, delay = c.delay;
  const double left_gain = c.left_gain, right_gain = c.right_gain;
  double position = c.position;
  int32_t produced = 0;
  while (produced < frames) {
    // The stretch where both sides are inside, without checks.
    const int32_t end = produced + reader.safe_frames(position, step, delay, frames - produced);
    for (; produced < end; ++produced) {
      add_to(mix[2 * produced], left_gain, reader.inside(position - delay, false));
      add_to(mix[2 * produced + 1], right_gain, reader.inside(position + delay, true));
      position += step;
    }
    if (produced == frames) break;
    // One frame near the ends of the data.
    double left, right;
    const bool has_left = reader.anywhere(position - delay, false, left);
    const bool has_right = reader.anywhere(position + delay, true, right);
    if (!has_left && !has_right) break;
    if (has_left) add_to(mix[2 * produced], left_gain, left);
    if (has_right) add_to(mix[2 * produced + 1], right_gain, right);
    position += step;
    ++produced;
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

Channel channel_new(Sound sound, const ChannelSettings& settings, int32_t loops) {
  Channel c;
  c.size = sound->size;
  c.data = sound->data;
  c.sound = sound;
  c.left_gain = settings.left_gain;
  c.right_gain = settings.right_gain;
  c.step = settings.step;
  c.delay = settings.delay;
  c.loops = loops;
  c.position = channel_start(c);
  return c;
}

int32_t channel_produce(Channel& c, int16_t* mix, int32_t frames) {
  const bool wide = c.sound->bits_per_sample == 16;
  const bool stereo = c.sound->channels == 2;
  const bool exact = std::fabs(c.step) == frame_bytes(c);
  return kProducers[wide][stereo][exact](c, mix, frames);
}

bool channel_ran_out(const Channel& c) {
  auto outside = [&](double position) {
    const int64_t offset = static_cast<int64_t>(round_even(position));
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
