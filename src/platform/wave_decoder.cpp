/*
 * Turns a bare wave format header and its compressed bytes into 16-bit samples by letting
 * libsndfile read them as a WAV file that exists only in memory. wave_decode builds the start of
 * that file, then opens it through callbacks that share one VirtualWav and its read position.
 * Decoded chunks are appended to the caller's result until the data ends or the byte limit is
 * reached.
 */
#include "platform/wave_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "platform/quiet_stderr.h"

namespace platform {

namespace {

// The sound is presented to libsndfile as a WAV file: a small prefix (the
// RIFF header, the "fmt " chunk holding the sound's own wave format header,
// the "data" chunk's header) followed by the compressed bytes where they
// lie, read without copying them.
struct VirtualWav {
  std::vector<uint8_t> prefix;
  // Borrowed from the caller, so it must stay valid until the sound is closed.
  const uint8_t* data;
  sf_count_t data_length;
  sf_count_t position = 0;

  sf_count_t length() const { return static_cast<sf_count_t>(prefix.size()) + data_length; }
};

// Lowest byte first, as RIFF wants: 0x01020304 is stored as 04 03 02 01.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

sf_count_t vio_length(void* user) { return static_cast<VirtualWav*>(user)->length(); }

// A target before the start fails and leaves the position alone; one past the end is accepted, and
// reads there return 0 bytes.
sf_count_t vio_seek(sf_count_t offset, int whence, void* user) {
  VirtualWav& file = *static_cast<VirtualWav*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : file.length();
  sf_count_t target = base + offset;
  if (target < 0) return -1;
  file.position = target;
  return target;
}

sf_count_t vio_read(void* out, sf_count_t count, void* user) {
  VirtualWav& file = *static_cast<VirtualWav*>(user);
  uint8_t* to = static_cast<uint8_t*>(out);
  sf_count_t done = 0;
  const sf_count_t prefix = static_cast<sf_count_t>(file.prefix.size());
  // One read may span both parts: with a 46-byte prefix, 10 bytes from position 40 take 6 from the
  // prefix, then 4 from the data.
  while (done < count && file.position < file.length()) {
    const uint8_t* from;
    sf_count_t available;
    if (file.position < prefix) {
      from = file.prefix.data() + file.position;
      available = prefix - file.position;
    } else {
      from = file.data + (file.position - prefix);
      available = file.length() - file.position;
    }
    sf_count_t n = std::min(available, count - done);
    std::memcpy(to + done, from, static_cast<size_t>(n));
    done += n;
    file.position += n;
  }
  return done;
}

sf_count_t vio_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t vio_tell(void* user) { return static_cast<VirtualWav*>(user)->position; }

}  // namespace

bool wave_decode(const uint8_t* header, int32_t header_length, const uint8_t* data,
                 int32_t data_length, int64_t max_bytes, DecodedWave& out) {
  if (header_length <= 0 || data_length < 0) return false;
  VirtualWav file{{}, data, data_length};
  // RIFF chunks start at even offsets, so an odd header gets a zero byte after it. The chunk's own
  // size leaves that byte out, while the RIFF size counts it: 19 header bytes and 100 of data give
  // 4 + 8 + 20 + 8 + 100 = 140.
  const uint32_t padded_header = static_cast<uint32_t>(header_length + (header_length & 1));
  put_tag(file.prefix, "RIFF");
  put_u32(file.prefix, 4 + 8 + padded_header + 8 + static_cast<uint32_t>(data_length));
  put_tag(file.prefix, "WAVE");
  put_tag(file.prefix, "fmt ");
  put_u32(file.prefix, static_cast<uint32_t>(header_length));
  const size_t at = file.prefix.size();
  file.prefix.resize(at + padded_header, 0);
  std::memcpy(file.prefix.data() + at, header, static_cast<size_t>(header_length));
  put_tag(file.prefix, "data");
  put_u32(file.prefix, static_cast<uint32_t>(data_length));

  // Damaged MPEG data makes mpg123 write notes on standard error.
  QuietStandardError quiet;
  SF_VIRTUAL_IO io = {vio_length, vio_seek, vio_read, vio_write, vio_tell};
  SF_INFO info = {};
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (sound == nullptr) return false;
  // Until this check has passed, out is untouched, so a false result leaves it as it was.
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(sound);
    return false;
  }
  const int32_t channels = info.channels;
  out.rate = info.samplerate;
  out.channels = channels == 2 ? 2 : 1;
  out.samples.clear();
  // Rounded down to whole frames: 7 bytes of stereo allow 3 samples, hence 2.
  const int64_t max_samples = max_bytes / 2 / out.channels * out.channels;

  constexpr sf_count_t kChunkFrames = 4096;
  std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames * channels));
  while (static_cast<int64_t>(out.samples.size()) < max_samples) {
    sf_count_t frames = sf_readf_short(sound, chunk.data(), kChunkFrames);
    // The end of the data or a failed read stops here; what was decoded so far is kept and the
    // result is still true.
    if (frames <= 0) break;
    if (channels <= 2) {
      out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + frames * channels);
    } else {
      // More than two channels become one, their mean.
      for (sf_count_t f = 0; f < frames; ++f) {
        int64_t sum = 0;
        for (int32_t c = 0; c < channels; ++c) sum += chunk[f * channels + c];
        out.samples.push_back(static_cast<int16_t>(sum / channels));
      }
    }
  }
  // The last chunk is appended whole and may overshoot the limit.
  if (static_cast<int64_t>(out.samples.size()) > max_samples)
    out.samples.resize(static_cast<size_t>(max_samples));
  sf_close(sound);
  return true;
}

}  // namespace platform
