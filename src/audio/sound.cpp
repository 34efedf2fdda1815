/*
 * Makes, copies and swaps the reference-counted blocks behind sound handles. A handle gets another
 * block through sound_replace, which takes over one reference from the caller and releases the
 * block that was there. Code that writes to samples has to call sound_make_private first, because
 * a block with a count of 2 or more may lie over read-only image data or be seen by other handles.
 */
#include "audio/sound.h"

#include <cstring>

#include "core/memory.h"

using namespace core;
using namespace values;

namespace audio {

namespace {

constexpr uint32_t kRecordHeaderSize = 12;

// Blocks whose count is at least this are image sounds (or heads made for
// them by sound_unshare), whatever handles took and dropped meanwhile.
constexpr int32_t kImageRefsFloor = core::kImageBackedRefs - 999;

uint8_t* allocate_zeroed(int32_t bytes) {
  uint8_t* data = static_cast<uint8_t*>(core::mem_allocate(bytes));
  if (bytes > 0) std::memset(data, 0, bytes);
  return data;
}

}  // namespace

Sound sound_from_image(const uint8_t* record, uint32_t size) {
  Sound sound = static_cast<Sound>(core::mem_allocate(sizeof(SoundBlock)));
  sound->refs = core::kImageBackedRefs;
  sound->size = static_cast<int32_t>(size);
  sound->sample_rate = static_cast<int32_t>(read_u32(record + 4));
  sound->format_tag = read_u16(record + 8);
  sound->channels = record[10];
  sound->bits_per_sample = record[11];
  // Image data is read-only: blocks over it are never unique, so every
  // change makes a private copy first.
  sound->data = const_cast<uint8_t*>(record + kRecordHeaderSize);
  sound->header_length = 0;
  // The 16-bit field at offset 16 counts the extra header bytes: with 32 there, the compressed
  // bytes start at 18 + 32 = 50.
  if (sound->format_tag != kFormatPcm && size >= kWaveFormatHeaderSize)
    sound->header_length = kWaveFormatHeaderSize + read_u16(sound->data + 16);
  return sound;
}

Sound sound_create(int32_t bytes) {
  if (bytes < 0) bytes = 0;
  Sound sound = static_cast<Sound>(core::mem_allocate(sizeof(SoundBlock)));
  *sound = {1, bytes, kDefaultRate, kFormatPcm, 1, 16, 0, allocate_zeroed(bytes)};
  return sound;
}

void sound_replace(Sound& sound, Sound fresh) {
  Sound old = sound;
  sound = fresh;
  ValueTraits<Sound>::release(old);
}

// Retains before releasing, so that assigning a handle its own block cannot free the block when
// the count is 1.
void sound_assign(Sound& target, Sound source) {
  ValueTraits<Sound>::retain(source);
  sound_replace(target, source);
}

void sound_set_empty(Sound& sound) { sound_assign(sound, SoundBlock::empty_block()); }

void sound_set_new(Sound& sound, int32_t bytes) { sound_replace(sound, sound_create(bytes)); }

void sound_make_private(Sound& sound) {
  if (sound->refs < 2) return;
  Sound copy = static_cast<Sound>(core::mem_allocate(sizeof(SoundBlock)));
  *copy = *sound;
  copy->refs = 1;
  copy->data = allocate_zeroed(sound->size);
  if (sound->size > 0) std::memcpy(copy->data, sound->data, sound->size);
  sound_replace(sound, copy);
}

void sound_resize(Sound& sound, int32_t bytes) {
  if (bytes < 0) bytes = 0;
  sound_make_private(sound);
  // The buffer keeps at least 1 byte, while size still records 0.
  sound->data = static_cast<uint8_t*>(core::mem_reallocate(sound->data, bytes > 0 ? bytes : 1));
  if (bytes > sound->size) std::memset(sound->data + sound->size, 0, bytes - sound->size);
  sound->size = bytes;
}

void sound_unshare(Sound& sound) {
  if (sound->refs < kImageRefsFloor) {
    sound_make_private(sound);
    return;
  }
  // Only the head is new; its data pointer still leads into the image, so no samples are copied.
  Sound head = static_cast<Sound>(core::mem_allocate(sizeof(SoundBlock)));
  *head = *sound;
  head->refs = core::kImageBackedRefs;
  sound_replace(sound, head);
}

}  // namespace audio
