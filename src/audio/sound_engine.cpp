/*
 * Drives the audio output from the time tick. sound_play either puts a PCM sound on a channel or
 * gives the whole output to one compressed sound, and sound_feed then fills whichever of the three
 * buffers the output has finished with, by feed_mix or feed_direct. All of it works on g_sound,
 * where a null device means that no output is open. A buffer is finished when the output's played
 * count reaches the end recorded for it, so the byte counts start again with each opening.
 * Channels and the current sound hold separate references to their blocks.
 */
#include "audio/sound_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/mix_source.h"
#include "core/memory.h"
#include "engine/run_loop.h"

using namespace core;
using namespace values;

namespace audio {

SoundEngine g_sound;

namespace {

constexpr int32_t kMpegFirstTag = 80;
constexpr int32_t kMpegLastTag = 95;
constexpr int32_t kDirectChunk = 16384;
// Direct positions can be set in these formats only (ADPCM, MPEG layer 3).
constexpr int32_t kAdpcmTag = 2;
constexpr int32_t kMpegLayer3Tag = 85;

OutputOpener g_opener = platform::audio_output_open;
MixProducer g_producers[static_cast<int>(MixSource::count)] = {};
// Scratch shared by the mix sources: the frames of one are added to the mix before the next
// producer overwrites them.
int16_t g_source_frames[2 * kMixFrames];

// Little-endian, read byte by byte so that p needs no alignment: the bytes 0x22 0x56 give 0x5622 =
// 22050.
uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t read_u32(const uint8_t* p) { return read_u16(p) | uint32_t{read_u16(p + 2)} << 16; }

// An unqueued buffer is done without asking the output, so this may be called with no device as
// long as nothing is queued.
bool buffer_done(const OutputBuffer& b) { return !b.queued || g_sound.device->played() >= b.end; }

bool all_done() {
  for (const OutputBuffer& b : g_sound.buffers)
    if (!buffer_done(b)) return false;
  return true;
}

void mark_all_done() {
  for (OutputBuffer& b : g_sound.buffers) b.queued = false;
}

// Ends recorded against the previous output mean nothing to the new one, so the buffers are freed
// and the byte count restarts at 0. On failure the device is left null.
bool open_output(const platform::WaveFormat& format) {
  mark_all_done();
  g_sound.written = 0;
  g_sound.device = g_opener(format);
  return g_sound.device != nullptr;
}

// Hands a buffer to the output; one the output refuses is free again.
void queue(OutputBuffer& b, const uint8_t* data, int32_t length) {
  b.data = data;
  b.length = length;
  b.queued = g_sound.device->write(data, length);
  if (!b.queued) return;
  g_sound.written += length;
  // The end is a running total: three mix buffers of 16384 bytes queued after opening end at
  // 16384, 32768 and 49152.
  b.end = g_sound.written;
}

// A size of 0 marks a free channel, for which this does nothing, so the active count drops once
// for each channel in use.
void free_channel(Channel& c) {
  if (c.size == 0) return;
  ValueTraits<Sound>::release(c.sound);
  c = Channel{};
  --g_sound.active;
}

void set_current(Sound sound) {
  if (g_sound.current == sound) return;
  if (sound != nullptr) ValueTraits<Sound>::retain(sound);
  if (g_sound.current != nullptr) ValueTraits<Sound>::release(g_sound.current);
  g_sound.current = sound;
}

// Compares blocks, not contents. sound_play looks here before it takes a channel, so a block plays
// on one channel at a time.
Channel* channel_of(Sound sound) {
  for (Channel& c : g_sound.channels)
    if (c.size != 0 && c.sound == sound) return &c;
  return nullptr;
}

// The first free channel; when all are busy, the one nearest to its end.
Channel& channel_to_fill() {
  // A busy channel is returned with its sound still on it; the caller has to release that
  // reference before filling the channel.
  Channel* chosen = nullptr;
  double least = INFINITY;
  for (Channel& c : g_sound.channels) {
    if (c.size == 0) return c;
    const double left = c.size - std::nearbyint(c.position);
    if (left < least) {
      least = left;
      chosen = &c;
    }
  }
  return *chosen;
}

void play_direct(Sound sound, int32_t loops) {
  g_sound.mode = SoundMode::direct;
  set_current(sound);
  DirectPlay& d = g_sound.direct;
  // The wave format header's average bytes a second and block alignment.
  const bool has_header =
      sound->header_length >= kWaveFormatHeaderSize && sound->size >= kWaveFormatHeaderSize;
  const int64_t header_per_second = has_header ? read_u32(sound->data + 8) : 0;
  const int32_t header_align = has_header ? read_u16(sound->data + 12) : 0;
  // Without a usable MPEG header the rate is reckoned at half a byte per sample: mono at 22050 Hz
  // gives 11025 bytes a second.
  int64_t per_second = int64_t{sound->channels} * sound->sample_rate / 2;
  int64_t align = 1024;
  if (sound->format_tag >= kMpegFirstTag && sound->format_tag <= kMpegLastTag && has_header) {
    per_second = header_per_second;
    align = header_align;
  }
  // The lower limits of 2 keep the later divisions by the rate and the alignment away from zero.
  d.bytes_per_second = static_cast<int32_t>(std::clamp<int64_t>(per_second, 2, INT32_MAX));
  d.block_align = static_cast<int32_t>(std::max<int64_t>(align, 2));
  // Rounds 16384 up to whole blocks: an alignment of 1024 keeps 16384, one of 1000 gives 17
  // blocks, 17000 bytes.
  d.chunk = (kDirectChunk + d.block_align - 1) / d.block_align * d.block_align;
  d.format = {sound->format_tag,
              sound->channels,
              sound->sample_rate,
              header_per_second > 0
                  ? static_cast<int32_t>(std::min<int64_t>(header_per_second, INT32_MAX))
                  : d.bytes_per_second,
              header_align,
              sound->bits_per_sample};
  if (!open_output(d.format)) {
    g_sound.error_countdown = kErrorTicks;
    return;
  }
  d.position_offset = 0;
  d.loops = loops;
  d.data = sound->data + std::max(sound->header_length, 0);
  d.remaining = sound->size - sound->header_length;
  // Nothing to play is played no time at all, not endlessly.
  if (d.remaining <= 0) {
    d.remaining = 0;
    d.loops = 0;
  }
}

void feed_direct() {
  if (g_sound.device == nullptr) return;
  DirectPlay& d = g_sound.direct;
  // All data being queued is not enough to stop: the output must also have played the buffers out,
  // or the tail would be cut off.
  if (d.remaining <= 0 && d.loops <= 0 && all_done()) {
    sound_stop_all();
    return;
  }
  for (int32_t h = 2; h >= 0 && (d.remaining > 0 || d.loops > 0); --h) {
    OutputBuffer& b = g_sound.buffers[h];
    if (!buffer_done(b)) continue;
    const int32_t length = std::min(d.remaining, d.chunk);
    const uint8_t* chunk = d.data;
    d.data += length;
    d.remaining -= length;
    queue(b, chunk, length);
    if (d.remaining > 0) continue;
    // Counts passes that have been queued: with loops at 2 the first pass leaves 1 and rewinds to
    // just after the header, the second leaves 0 and nothing more is queued.
    if (--d.loops > 0) {
      Sound s = g_sound.current;
      d.data = s->data + s->header_length;
      d.remaining = s->size - s->header_length;
      d.position_offset = 0;
    }
  }
}

// Adds what the mix sources give; true when any of them gave something.
bool mix_sources(int16_t* mix) {
  bool gave = false;
  for (MixProducer producer : g_producers) {
    if (producer == nullptr || !producer(g_source_frames, kMixFrames)) continue;
    mix_add(mix, g_source_frames, kMixFrames);
    gave = true;
  }
  g_sound.sources_playing = gave;
  return gave;
}

void feed_mix() {
  // With nothing left to mix, the output stays open until the queued buffers have played, and only
  // then is everything stopped.
  if (g_sound.active == 0 && !g_sound.sources_playing) {
    if (g_sound.device != nullptr && all_done()) sound_stop_all();
    return;
  }
  if (g_sound.device == nullptr) {
    // Mix sources that play on after a stop of all sounds reopen the output.
    if (g_sound.error_countdown > 0) return;
    if (!open_output(platform::kMixFormat)) {
      g_sound.error_countdown = kErrorTicks;
      return;
    }
  }
  sound_allocate_mix_buffers();
  // The condition is checked again for each buffer, since the last channel or source may end while
  // one is being filled.
  for (int32_t h = 0; h < 3 && (g_sound.active > 0 || g_sound.sources_playing); ++h) {
    OutputBuffer& b = g_sound.buffers[h];
    if (!buffer_done(b)) continue;
    int16_t* mix = g_sound.mix[h];
    std::memset(mix, 0, kMixBufferBytes);
    // Taken before the channels are mixed: a channel that ends in this buffer is freed below, but
    // its last samples must still be queued.
    bool filled = g_sound.active > 0;
    // While the keyboard's pause flag is set, the buffers stay silent and
    // nothing moves on.
    for (Channel& c : g_sound.channels) {
      if (engine::run_loop_paused) break;
      if (c.size != 0 && !channel_mix(c, mix, kMixFrames)) free_channel(c);
    }
    // mix_sources stands first so that it runs even when filled is already true; the other way
    // round, || would skip the sources whenever a channel plays.
    if (!engine::run_loop_paused) filled = mix_sources(mix) || filled;
    if (!filled) break;
    queue(b, reinterpret_cast<const uint8_t*>(mix), kMixBufferBytes);
  }
}

double length_or_zero(double seconds) { return std::isnan(seconds) || seconds < 0 ? 0 : seconds; }

}  // namespace

// A null opener brings back the platform's own.
void sound_set_output_opener(OutputOpener opener) {
  g_opener = opener ? opener : platform::audio_output_open;
}

void sound_allocate_mix_buffers() {
  // Buffers that exist are kept, so the feeder can call this on each pass.
  for (int16_t*& mix : g_sound.mix)
    if (mix == nullptr) mix = static_cast<int16_t*>(core::mem_allocate(kMixBufferBytes));
}

void sound_play(Sound sound, int32_t loops, bool restart, double volume, double balance,
                double speed) {
  if (g_sound.error_countdown > 0 || sound->size <= 0) return;
  if (loops <= 0) loops = kEndlessLoops;
  const bool pcm = sound->format_tag == kFormatPcm;
  // Direct play needs the output in the sound's own format, so the two modes cannot share an open
  // output; whatever plays is stopped on the way into or out of direct mode.
  if (g_sound.mode == SoundMode::direct || !pcm) sound_stop_all();
  if (!pcm) {
    play_direct(sound, loops);
    return;
  }
  // PCM of a width or channel count that no routine reads plays nothing.
  if (!sound_has_frames(sound)) return;
  g_sound.mode = SoundMode::mixing;
  set_current(sound);
  // Starting a PCM sound resumes a paused output, and with it the other sounds on the channels.
  if (g_sound.paused) sound_pause(false);

  const ChannelSettings s = channel_settings(sound, volume, balance, speed);
  const Channel settled = channel_new(sound, s, loops);
  const double start = settled.position;

  // A sound that already plays keeps its channel and takes the new settings. The new delay is
  // stored before the position is limited, as the limits are asked of the channel itself.
  if (Channel* c = channel_of(sound)) {
    if (restart) c->position = start;
    c->delay = s.delay;
    c->position = std::clamp(c->position, channel_first_position(*c), channel_last_position(*c));
    c->step = s.step;
    c->left_gain = s.left_gain;
    c->right_gain = s.right_gain;
    c->loops = loops;
    return;
  }

  Channel& c = channel_to_fill();
  // Taking over a busy channel leaves the active count as it is, but the displaced sound's
  // reference must be given back.
  if (c.size == 0)
    ++g_sound.active;
  else
    ValueTraits<Sound>::release(c.sound);
  ValueTraits<Sound>::retain(sound);
  c = settled;

  if (g_sound.device == nullptr && !open_output(platform::kMixFormat)) {
    free_channel(c);
    g_sound.active = 0;
    g_sound.error_countdown = kErrorTicks;
  }
}

void sound_stop_all() {
  if (g_sound.device != nullptr) {
    g_sound.device->reset();
    // No buffer may stay queued once the device is null, because buffer_done would then call
    // through it.
    mark_all_done();
    g_sound.device->close();
    g_sound.device = nullptr;
  }
  for (Channel& c : g_sound.channels) free_channel(c);
  set_current(nullptr);
  g_sound.active = 0;
  g_sound.direct.remaining = 0;
  g_sound.direct.loops = 0;
  // sources_playing and the error countdown are left alone, so a mix source that still plays gets
  // the output reopened by feed_mix.
  g_sound.paused = false;
}

void sound_stop(Sound sound) {
  if (g_sound.mode == SoundMode::mixing) {
    // Only the channel is freed; the output stays open for other sounds, and the feeder closes it
    // once nothing is left.
    if (Channel* c = channel_of(sound)) free_channel(*c);
  } else if (sound == g_sound.current) {
    sound_stop_all();
  }
}

void sound_pause(bool pause) {
  if (g_sound.device == nullptr || pause == g_sound.paused) return;
  g_sound.paused = pause;
  if (pause)
    g_sound.device->pause();
  else
    g_sound.device->resume();
}

double sound_position() {
  if (g_sound.device == nullptr) return 0;
  if (g_sound.mode == SoundMode::direct)
    return static_cast<double>(g_sound.device->played()) / g_sound.direct.format.bytes_per_second +
           g_sound.direct.position_offset;
  // In mixing mode the position is that of the sound last started. Channel positions count bytes
  // of its data: 22050 in a 16-bit mono sound at 22050 Hz is 22050 / 44100 = 0.5 seconds.
  const Channel* c = channel_of(g_sound.current);
  if (c == nullptr) return 0;
  const Sound s = c->sound;
  const double per_second =
      static_cast<double>(s->bits_per_sample / 8) * s->channels * s->sample_rate;
  if (per_second <= 0) return 0;
  return std::clamp(std::nearbyint(c->position), 0.0, static_cast<double>(c->size)) / per_second;
}

void sound_set_position(double seconds) {
  if (g_sound.device == nullptr || g_sound.paused) return;
  seconds = length_or_zero(seconds);
  Sound current = g_sound.current;
  if (g_sound.mode == SoundMode::mixing) {
    Channel* c = channel_of(current);
    // When only mix sources play, current may be null; this return comes before it is read.
    if (c == nullptr) return;
    const double per_second = static_cast<double>(current->bits_per_sample / 8) *
                              current->channels * current->sample_rate;
    seconds = std::min(seconds, std::max(sound_length(current), 0.0));
    c->position =
        std::clamp(std::nearbyint(per_second * seconds), 0.0, static_cast<double>(c->size));
    return;
  }
  if (current->format_tag != kAdpcmTag && current->format_tag != kMpegLayer3Tag) return;
  DirectPlay& d = g_sound.direct;
  const int64_t a = d.block_align;
  const int64_t total = std::max(current->size - current->header_length, 0);
  const double at = d.bytes_per_second * std::min(seconds, std::max(sound_length(current), 0.0));
  // Rounds to the nearest block, so that decoding starts on a block boundary: with blocks of 1024,
  // 1600 becomes (1600 + 512) / 1024 = 2 blocks, 2048, while 1500 becomes 1024.
  const int64_t offset = std::clamp<int64_t>(std::llrint(at + a / 2) / a * a, 0, total);
  d.data = current->data + current->header_length + offset;
  d.remaining = static_cast<int32_t>(total - offset);
  d.position_offset = static_cast<double>(offset) / d.bytes_per_second;
  // Reopening drops the chunks queued from the old place and restarts the played count, to which
  // sound_position adds position_offset.
  g_sound.device->reset();
  mark_all_done();
  g_sound.device->close();
  if (!open_output(d.format)) g_sound.device = nullptr;
}

bool sound_device_open() { return g_sound.device != nullptr; }

bool sound_is_playing(Sound sound) {
  if (g_sound.device == nullptr) return false;
  if (g_sound.mode == SoundMode::direct) return sound == g_sound.current;
  // Handles that share the block all count as playing; one that has since been given a private
  // copy does not.
  return g_sound.active > 0 && channel_of(sound) != nullptr;
}

void sound_feed() {
  // Idle, as at most ticks of a run: no output open, no error countdown
  // running, nothing in the mixer; nothing below would act.
  if (g_sound.device == nullptr && g_sound.error_countdown < 0 && g_sound.active == 0 &&
      !g_sound.sources_playing)
    return;
  if (g_sound.device != nullptr) g_sound.device->tick();
  // Runs down to -1 and stays there. Starts are accepted again at 0, and the idle check above
  // needs -1.
  if (g_sound.error_countdown > -1) --g_sound.error_countdown;
  if (g_sound.paused) return;
  if (g_sound.mode == SoundMode::direct)
    feed_direct();
  else
    feed_mix();
}

// A null producer takes the source out of the mix.
void mix_source_set(MixSource source, MixProducer producer) {
  g_producers[static_cast<int>(source)] = producer;
}

void mix_source_started() {
  // Set even if the output cannot be opened now, so that in mixing mode the feeder tries again
  // when the error countdown has run out.
  g_sound.sources_playing = true;
  if (g_sound.mode != SoundMode::mixing || g_sound.device != nullptr) return;
  if (g_sound.error_countdown > 0) return;
  if (!open_output(platform::kMixFormat)) g_sound.error_countdown = kErrorTicks;
}

}  // namespace audio
