#include "audio/sound.h"

#include "core/memory.h"

namespace {

constexpr uint32_t kRecordHeaderSize = 12;
constexpr int32_t kWaveFormatHeaderSize = 18;

uint32_t read_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

Sound sound_from_image(const uint8_t* record, uint32_t size) {
  Sound sound = static_cast<Sound>(mem::allocate(sizeof(SoundBlock)));
  sound->refs = image::kBackedRefs;
  sound->size = static_cast<int32_t>(size);
  sound->sample_rate = static_cast<int32_t>(read_u32(record + 4));
  sound->format_tag = read_u16(record + 8);
  sound->channels = record[10];
  sound->bits_per_sample = record[11];
  // Image data is read-only: blocks over it are never unique, so every
  // change makes a private copy first.
  sound->data = const_cast<uint8_t*>(record + kRecordHeaderSize);
  sound->header_length = 0;
  if (sound->format_tag != kFormatPcm && size >= kWaveFormatHeaderSize)
    sound->header_length = kWaveFormatHeaderSize + read_u16(sound->data + 16);
  return sound;
}
