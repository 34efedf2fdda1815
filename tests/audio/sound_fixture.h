// Sounds for the audio tests: PCM sounds from sample lists, the samples of a
// sound, and compressed sounds encoded by libsndfile from samples, held as
// the run-time holds them (the wave format header, then the data).
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/sound.h"
#include "core/memory.h"

namespace sound_fixture {

// A PCM sound of 16-bit samples (interleaved when stereo).
inline values::Sound pcm16(const std::vector<int16_t>& samples, int32_t channels = 1,
                           int32_t rate = 22050) {
  values::Sound s = audio::sound_create(static_cast<int32_t>(samples.size() * 2));
  s->channels = channels;
  s->sample_rate = rate;
  if (!samples.empty()) std::memcpy(s->data, samples.data(), samples.size() * 2);
  return s;
}

// A PCM sound of 8-bit samples.
inline values::Sound pcm8(const std::vector<uint8_t>& samples, int32_t channels = 1,
                          int32_t rate = 22050) {
  values::Sound s = audio::sound_create(static_cast<int32_t>(samples.size()));
  s->channels = channels;
  s->sample_rate = rate;
  s->bits_per_sample = 8;
  if (!samples.empty()) std::memcpy(s->data, samples.data(), samples.size());
  return s;
}

inline std::vector<int16_t> samples16(values::Sound s) {
  std::vector<int16_t> out(static_cast<size_t>(s->size / 2));
  if (!out.empty()) std::memcpy(out.data(), s->data, out.size() * 2);
  return out;
}

inline std::vector<uint8_t> bytes(values::Sound s) { return {s->data, s->data + s->size}; }

inline void release(values::Sound& s) { values::ValueTraits<values::Sound>::release(s); }

// A handle that releases its sound at the end of the scope.
struct Held {
  values::Sound value;
  explicit Held(values::Sound s) : value(s) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { release(value); }
  values::Sound operator->() const { return value; }
};

// A WAV file in memory for libsndfile to write.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  sf_count_t position = 0;
};

inline sf_count_t mf_length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
inline sf_count_t mf_seek(sf_count_t offset, int whence, void* user) {
  MemoryFile& f = *static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_SET   ? 0
                    : whence == SEEK_CUR ? f.position
                                         : static_cast<sf_count_t>(f.bytes.size());
  f.position = base + offset;
  return f.position;
}
inline sf_count_t mf_read(void* out, sf_count_t n, void* user) {
  MemoryFile& f = *static_cast<MemoryFile*>(user);
  sf_count_t left = static_cast<sf_count_t>(f.bytes.size()) - f.position;
  if (n > left) n = left < 0 ? 0 : left;
  std::memcpy(out, f.bytes.data() + f.position, static_cast<size_t>(n));
  f.position += n;
  return n;
}
inline sf_count_t mf_write(const void* in, sf_count_t n, void* user) {
  MemoryFile& f = *static_cast<MemoryFile*>(user);
  if (f.position + n > static_cast<sf_count_t>(f.bytes.size()))
    f.bytes.resize(static_cast<size_t>(f.position + n));
  std::memcpy(f.bytes.data() + f.position, in, static_cast<size_t>(n));
  f.position += n;
  return n;
}
inline sf_count_t mf_tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// 16-bit samples encoded by libsndfile as a WAV file of the given subtype
// (SF_FORMAT_IMA_ADPCM, SF_FORMAT_ULAW ...); empty when it cannot.
inline std::vector<uint8_t> encode_wav(const std::vector<int16_t>& samples, int32_t channels,
                                       int32_t rate, int subtype) {
  MemoryFile file;
  SF_VIRTUAL_IO io = {mf_length, mf_seek, mf_read, mf_write, mf_tell};
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | subtype;
  SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (out == nullptr) return {};
  sf_writef_short(out, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
  sf_close(out);
  return file.bytes;
}

// 16-bit mono samples as an MPEG layer 3 stream, encoded by libsndfile;
// empty when it cannot.
inline std::vector<uint8_t> encode_mp3(const std::vector<int16_t>& samples, int32_t rate) {
  MemoryFile file;
  SF_VIRTUAL_IO io = {mf_length, mf_seek, mf_read, mf_write, mf_tell};
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (out == nullptr) return {};
  sf_writef_short(out, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(out);
  return file.bytes;
}

inline uint32_t le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A sound as the loader makes one of a compressed WAV file: the "fmt "
// chunk (the wave format header with its extra bytes) followed by the
// "data" chunk, with the header's tag, channels, rate and bits.
inline values::Sound compressed_from_wav(const std::vector<uint8_t>& wav) {
  std::vector<uint8_t> header, data;
  for (size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t n = le32(&wav[at + 4]);
    const uint8_t* body = &wav[at + 8];
    if (std::memcmp(&wav[at], "fmt ", 4) == 0) header.assign(body, body + n);
    if (std::memcmp(&wav[at], "data", 4) == 0) data.assign(body, body + n);
    at += 8 + n + (n & 1);
  }
  if (header.size() == 16) header.insert(header.end(), {0, 0});  // no extra-byte count
  values::Sound s = audio::sound_create(static_cast<int32_t>(header.size() + data.size()));
  std::memcpy(s->data, header.data(), header.size());
  if (!data.empty()) std::memcpy(s->data + header.size(), data.data(), data.size());
  s->format_tag = le16(&header[0]);
  s->channels = le16(&header[2]);
  s->sample_rate = static_cast<int32_t>(le32(&header[4]));
  s->bits_per_sample = le16(&header[14]);
  s->header_length = static_cast<int32_t>(header.size());
  return s;
}

}  // namespace sound_fixture
