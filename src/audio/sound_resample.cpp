// Resampling by a factor and to a rate, joining sounds, and sine tones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "audio/sound.h"

using namespace values;

namespace audio {

namespace {

constexpr double kMinFactor = 0.01;
constexpr double kMaxFactor = 100;
constexpr int32_t kMinRate = 100;
constexpr int32_t kMaxRate = 200000;

constexpr double kMaxToneSeconds = 3600;
// 11025 Hz is half of 22050, the sample rate that the phase formula in sound_set_tone works with.
constexpr double kMaxToneFrequency = 11025;
constexpr double kToneAmplitude = 32767;

// Joined sounds take the common rate their larger rate calls for.
int32_t common_rate(int32_t larger) {
  // Up to 11050 gives 11025, 11051 to 22100 gives 22050 and the rest 44100, so a larger rate of
  // 48000 is brought down.
  if (larger <= 11050) return 11025;
  if (larger < 22101) return 22050;
  return 44100;
}

// 8-bit samples are unsigned, 0 to 255; 16-bit ones are signed and little-endian, so the bytes FF
// FF give -1.
int32_t read_sample(const uint8_t* p, bool wide) {
  return wide ? static_cast<int16_t>(p[0] | p[1] << 8) : p[0];
}
void write_sample(uint8_t* p, bool wide, int32_t v) {
  p[0] = static_cast<uint8_t>(v);
  if (wide) p[1] = static_cast<uint8_t>(v >> 8);
}

// v limited to lo ... hi; not a number gives otherwise.
double limit(double v, double lo, double hi, double otherwise) {
  // A NaN would pass through std::max and std::min unchanged, and converting it to an integer is
  // undefined.
  if (std::isnan(v)) return otherwise;
  return std::min(std::max(v, lo), hi);
}

bool frames_at_hand(Sound& sound) { return sound_to_pcm(sound) && sound_has_frames(sound); }

}  // namespace

void sound_resample_by(Sound& sound, double x) {
  if (!frames_at_hand(sound) || std::isnan(x) || x == 1) return;
  x = limit(x, kMinFactor, kMaxFactor, 1);
  const int32_t d = sound->size;
  const int32_t frame = sound_frame_bytes(sound);
  const int32_t source_frames = d / frame;
  // Without a whole frame there is nothing to interpolate between.
  if (d < 1 || source_frames < 1) return;
  const double wanted = std::min(std::nearbyint(d / x), double{INT32_MAX});
  int32_t length = static_cast<int32_t>(wanted);
  // Cut to whole frames: 1000 bytes in 4-byte frames at factor 3 give 333, then 332, which is 83
  // frames.
  length -= length % frame;

  Sound fresh = sound_create(length);
  fresh->sample_rate = sound->sample_rate;
  fresh->channels = sound->channels;
  fresh->bits_per_sample = sound->bits_per_sample;
  const bool wide = sound->bits_per_sample == 16;
  const int32_t width = wide ? 2 : 1;
  const int32_t last = source_frames - 1;
  for (int32_t i = 0; i < length / frame; ++i) {
    const double t = x * i;
    const int32_t k = static_cast<int32_t>(std::min(std::floor(t), static_cast<double>(last)));
    // At x = 0.5, output frame 3 lies at 1.5, halfway between source frames 1 and 2. From the last
    // frame on, both neighbours are that frame, so their difference is 0 and the fraction has no
    // effect.
    const int32_t next = std::min(k + 1, last);
    const double fraction = t - k;
    for (int32_t c = 0; c < sound->channels; ++c) {
      const int32_t s0 = read_sample(sound->data + k * frame + c * width, wide);
      const int32_t s1 = read_sample(sound->data + next * frame + c * width, wide);
      const int32_t v = s0 + static_cast<int32_t>(std::nearbyint((s1 - s0) * fraction));
      write_sample(fresh->data + i * frame + c * width, wide, v);
    }
  }
  sound_replace(sound, fresh);
}

void sound_resample_to(Sound& sound, int32_t rate) {
  if (!frames_at_hand(sound)) return;
  if (rate == sound->sample_rate || rate < kMinRate || rate > kMaxRate) return;
  // Going from 44100 to 22050 gives factor 2 and half the frames; with the new rate set below, the
  // length in seconds stays about the same.
  sound_resample_by(sound, static_cast<double>(sound->sample_rate) / rate);
  // sound_resample_by can return without replacing the block, as when there is no whole frame, and
  // a rate written to a shared block would change it for the other holders.
  sound_make_private(sound);
  sound->sample_rate = rate;
}

void sound_append(Sound& first, Sound second) {
  // A handle of its own: the conversions below replace its block.
  Sound other = second;
  ValueTraits<Sound>::retain(other);
  if (frames_at_hand(first) && frames_at_hand(other)) {
    if (first->bits_per_sample == 16 || other->bits_per_sample == 16) {
      sound_to_16_bits(first);
      sound_to_16_bits(other);
    }
    if (first->channels == 2 || other->channels == 2) {
      sound_to_stereo(first);
      sound_to_stereo(other);
    }
    if (first->sample_rate != other->sample_rate) {
      const int32_t rate = common_rate(std::max(first->sample_rate, other->sample_rate));
      sound_resample_to(first, rate);
      sound_resample_to(other, rate);
    }
    // Measured after the conversions, since they change the size. A partial frame at the end is
    // dropped so that the second sound starts on a frame boundary: 1003 bytes in 4-byte frames
    // give 1000.
    const int32_t whole = first->size - first->size % sound_frame_bytes(first);
    // A join beyond the largest size a sound can have leaves the first as it is.
    if (int64_t{whole} + other->size <= INT32_MAX) {
      sound_resize(first, whole + other->size);
      if (other->size > 0) std::memcpy(first->data + whole, other->data, other->size);
    }
  }
  ValueTraits<Sound>::release(other);
}

void sound_set_tone(Sound& sound, double frequency, double seconds) {
  const double t = limit(seconds, 0, kMaxToneSeconds, 0);
  const double f = limit(std::fabs(frequency), 1, kMaxToneFrequency, 1);
  // A whole number of periods, so that the tone ends where it started.
  const double periods = std::max(std::nearbyint(t * f), 1.0);
  // At least one period is made even for 0 seconds: at 1000 Hz, n then covers a thousandth of a
  // second.
  const int32_t n = static_cast<int32_t>(std::nearbyint(periods / f * kDefaultRate));
  Sound fresh = sound_create(2 * n);
  for (int32_t k = 0; k < n; ++k) {
    // pi / 11025 is 2 pi / 22050, the step of one sample at 22050 a second. The phase counts down,
    // from n steps to 1.
    const double phase = std::numbers::pi * f * (n - k) / 11025;
    write_sample(fresh->data + 2 * k, true,
                 static_cast<int32_t>(std::nearbyint(kToneAmplitude * std::sin(phase))));
  }
  sound_replace(sound, fresh);
}

}  // namespace audio
