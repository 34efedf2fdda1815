// Sound: a reference-counted block of wave data with its format. Sounds
// loaded from the program image point into the image (count 0x40000000).
#pragma once

#include <cstdint>

#include "core/image_format.h"
#include "values/value_buffer.h"

constexpr int32_t kFormatPcm = 1;

struct SoundBlock {
  int32_t refs;
  int32_t size;  // bytes of data
  int32_t sample_rate;
  int32_t format_tag;  // 1 PCM, else a compressed wave format
  int32_t channels;
  int32_t bits_per_sample;
  int32_t header_length;  // 0 for PCM; else the wave-format header at the start of data
  uint8_t* data;          // for image-backed blocks: inside the read-only image

  static SoundBlock* empty_block();
  static void free_block(SoundBlock* block);
};

using Sound = SoundBlock*;

template <>
struct ValueTraits<Sound> : HandleTraits<SoundBlock> {};

// A block over a SOUND record in the image: the record's 12-byte header, then
// size bytes. The caller has checked that the record lies in the image; a
// compressed format's header length is read from the data when it fits.
Sound sound_from_image(const uint8_t* record, uint32_t size);
