// Sound: a reference-counted block of wave data with its format
// (values/records.h). Sounds loaded from the program image point into the
// image (count 0x40000000).
//
// For PCM (format tag 1) the data are the samples: 8-bit samples unsigned
// with 128 as silence, 16-bit samples signed little-endian, stereo frames
// left then right. Any other tag is a compressed wave format whose data
// start with the complete wave format header (header_length bytes: 18 plus
// the extra bytes) followed by the compressed bytes.
//
// Handles share blocks by copying; an operation that changes a sound first
// makes its block private (copy on write) or puts a new block in the
// handle's place, so no other holder sees the change.
#pragma once

#include <cstdint>

#include "core/image_format.h"
#include "values/records.h"

namespace audio {

// A block over a SOUND record in the image: the record's 12-byte header, then
// size bytes. The caller has checked that the record lies in the image; a
// compressed format's header length is read from the data when it fits.
values::Sound sound_from_image(const uint8_t* record, uint32_t size);

// The rate, channels and bits of new sounds and of the empty sound.
constexpr int32_t kDefaultRate = 22050;
// Size of the wave format header that starts a compressed sound's data.
constexpr int32_t kWaveFormatHeaderSize = 18;

// The sounds whose samples the conversions, resampling and the mixer work
// on: PCM of 8 or 16 bits, mono or stereo. Other PCM sounds (a lying header
// in the image) are left as they are and play nothing.
inline bool sound_has_frames(values::Sound s) {
  return s->format_tag == values::kFormatPcm &&
         (s->bits_per_sample == 8 || s->bits_per_sample == 16) &&
         (s->channels == 1 || s->channels == 2);
}
// Bytes of one frame of such a sound: bits / 8 x channels.
inline int32_t sound_frame_bytes(values::Sound s) { return s->bits_per_sample / 8 * s->channels; }

inline bool sound_is_empty(values::Sound s) { return s == values::SoundBlock::empty_block(); }

// A new block: count 1, 22050 Hz, PCM, mono, 16 bits, `bytes` bytes of data
// (a negative size counts as 0), all zero.
values::Sound sound_create(int32_t bytes);

// Handle operations.
void sound_assign(values::Sound& target, values::Sound source);
// Puts fresh (whose reference the handle takes over) in the handle's place.
void sound_replace(values::Sound& sound, values::Sound fresh);
void sound_set_empty(values::Sound& sound);
void sound_set_new(values::Sound& sound, int32_t bytes);
// Gives the handle a block of its own that may be changed in place: a
// shared block (count 2 or more: also the empty sound and image sounds) is
// copied with its header and its whole buffer.
void sound_make_private(values::Sound& sound);
// Makes the block private and reallocates its buffer to `bytes` (a negative
// size counts as 0); bytes beyond the old size are zero.
void sound_resize(values::Sound& sound, int32_t bytes);
// sound_unshare: an image sound gets a head of its own (a copy of every
// field, count 0x40000000, still over the image data); any other block is
// made private.
void sound_unshare(values::Sound& sound);

// Conversions (sound_format.cpp). Each converts a compressed sound to PCM
// first and does nothing when it stays compressed.
//
// Decodes a compressed sound into 16-bit PCM at its own rate, stereo when
// it is stereo and mono otherwise; true when the sound is PCM afterwards.
bool sound_to_pcm(values::Sound& sound);
void sound_to_8_bits(values::Sound& sound);   // 16-bit PCM only
void sound_to_16_bits(values::Sound& sound);  // 8-bit PCM only
void sound_to_stereo(values::Sound& sound);   // mono PCM only
void sound_to_mono(values::Sound& sound);     // stereo PCM only
// Length in seconds from the data and the bytes per second of the format.
double sound_length(values::Sound sound);

// Resampling, joining and synthesis (sound_resample.cpp).
//
// x source frames per new frame (x > 1 shortens), limited to 0.01 ... 100;
// linear interpolation; the rate stays. Not a number changes nothing.
void sound_resample_by(values::Sound& sound, double x);
// To a rate of 100 ... 200,000 Hz; any other rate changes nothing.
void sound_resample_to(values::Sound& sound, int32_t rate);
// Joins second to the end of first, converting both to the wider sample,
// the larger channel count and, when their rates differ, the common rate
// of 11025, 22050 or 44100 Hz that the larger rate calls for.
void sound_append(values::Sound& first, values::Sound second);
// A sine tone of `frequency` Hz (|f| limited to 1 ... 11025) lasting a whole
// number of periods near `seconds` (limited to 0 ... 3600): 16-bit mono
// 22050 Hz.
void sound_set_tone(values::Sound& sound, double frequency, double seconds);

}  // namespace audio
