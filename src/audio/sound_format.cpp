// Conversions of a sound's format: compressed to PCM, the sample width and
// the channel count, and the length in seconds.
#include <cstdint>
#include <cstring>

#include "audio/sound.h"
#include "core/memory.h"
#include "platform/wave_decoder.h"

using namespace values;

namespace audio {

namespace {

constexpr int32_t kMpegFirstTag = 80;
constexpr int32_t kMpegLastTag = 95;
// Offset of the average-bytes-per-second field in a wave format header.
constexpr int32_t kAverageBytesOffset = 8;

int16_t read_i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
void write_i16(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// A new sound of `bytes` bytes with the rate and channels of `like`.
Sound converted(Sound like, int32_t bytes, int32_t channels, int32_t bits) {
  Sound fresh = sound_create(bytes);
  fresh->sample_rate = like->sample_rate;
  fresh->channels = channels;
  fresh->bits_per_sample = bits;
  return fresh;
}

// The sound as PCM with frames, or false when it cannot be worked on.
bool frames_at_hand(Sound& sound) { return sound_to_pcm(sound) && sound_has_frames(sound); }

}  // namespace

bool sound_to_pcm(Sound& sound) {
  if (sound->format_tag == kFormatPcm) return true;
  const int32_t header = sound->header_length;
  if (header < kWaveFormatHeaderSize || header > sound->size) return false;
  platform::DecodedWave decoded;
  if (!platform::wave_decode(sound->data, header, sound->data + header, sound->size - header,
                             INT32_MAX, decoded))
    return false;
  const int32_t bytes = static_cast<int32_t>(decoded.samples.size() * 2);
  Sound fresh = sound_create(bytes);
  fresh->sample_rate = decoded.rate;
  fresh->channels = decoded.channels;
  if (bytes > 0) std::memcpy(fresh->data, decoded.samples.data(), bytes);
  sound_replace(sound, fresh);
  return true;
}

void sound_to_8_bits(Sound& sound) {
  if (!frames_at_hand(sound) || sound->bits_per_sample != 16) return;
  Sound fresh = converted(sound, sound->size / 2, sound->channels, 8);
  for (int32_t i = 0; i < fresh->size; ++i) {
    // The nearest of the 256 levels, 128 being silence.
    int32_t level = (read_i16(sound->data + 2 * i) + 32768 + 128) >> 8;
    fresh->data[i] = static_cast<uint8_t>(level > 255 ? 255 : level);
  }
  sound_replace(sound, fresh);
}

void sound_to_16_bits(Sound& sound) {
  if (!frames_at_hand(sound) || sound->bits_per_sample != 8) return;
  if (sound->size > INT32_MAX / 2) return;
  Sound fresh = converted(sound, sound->size * 2, sound->channels, 16);
  for (int32_t i = 0; i < sound->size; ++i)
    write_i16(fresh->data + 2 * i, sound->data[i] * 256 - 32768);
  sound_replace(sound, fresh);
}

void sound_to_stereo(Sound& sound) {
  if (!frames_at_hand(sound) || sound->channels != 1) return;
  if (sound->size > INT32_MAX / 2) return;
  Sound fresh = converted(sound, sound->size * 2, 2, sound->bits_per_sample);
  const int32_t width = sound->bits_per_sample / 8;
  const int32_t samples = sound->size / width;
  for (int32_t i = 0; i < samples; ++i) {
    const uint8_t* from = sound->data + i * width;
    uint8_t* to = fresh->data + 2 * i * width;
    std::memcpy(to, from, width);
    std::memcpy(to + width, from, width);
  }
  sound_replace(sound, fresh);
}

void sound_to_mono(Sound& sound) {
  if (!frames_at_hand(sound) || sound->channels != 2) return;
  Sound fresh = converted(sound, sound->size / 2, 1, sound->bits_per_sample);
  if (sound->bits_per_sample == 16) {
    for (int32_t i = 0; i < sound->size / 4; ++i) {
      const uint8_t* frame = sound->data + 4 * i;
      write_i16(fresh->data + 2 * i, (read_i16(frame) + read_i16(frame + 2)) / 2);
    }
  } else {
    // The rounding alternates from one byte to the next, so that a constant
    // half-way level does not drift down.
    for (int32_t i = 0; i < fresh->size; ++i)
      fresh->data[i] =
          static_cast<uint8_t>((sound->data[2 * i] + sound->data[2 * i + 1] + (i % 2)) >> 1);
  }
  sound_replace(sound, fresh);
}

double sound_length(Sound sound) {
  // 64-bit arithmetic: a lying rate cannot overflow the product.
  int64_t per_second = int64_t{sound->sample_rate} * (sound->bits_per_sample / 8) * sound->channels;
  if (per_second == 0) {
    per_second = int64_t{sound->sample_rate} * sound->channels / 2;
    if (sound->format_tag >= kMpegFirstTag && sound->format_tag <= kMpegLastTag) {
      per_second = 0;
      if (sound->header_length >= kWaveFormatHeaderSize && sound->size >= kAverageBytesOffset + 4) {
        const uint8_t* p = sound->data + kAverageBytesOffset;
        per_second = p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
      }
    }
  }
  if (per_second <= 0) per_second = 1;
  return static_cast<double>(int64_t{sound->size} - sound->header_length) /
         static_cast<double>(per_second);
}

}  // namespace audio
