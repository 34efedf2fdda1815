/*
 * Loads whole files into memory and turns WAV and MIDI bytes into records, and sound records back
 * into WAV bytes. The WAV import finds the format and data chunks, checks the format, and only
 * then fills the record. The export builds the same two chunks and imports its own result, so
 * success means that the round trip was really made. The tag decides the layout of the data: PCM
 * holds samples alone, any other tag holds a wave format header followed by the samples.
 */
#include "common/media_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tools {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kWaveFormatSize = 18;  // the header of a non-PCM sound's data

uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Read with the system calls: a stream that fails to read (a directory, a
// device error) throws from inside its buffer instead of reporting it.
bool read_file(const std::string& path, Bytes& out, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A failed open leaves out as it was, while a read that fails later leaves the bytes collected
  // so far in it.
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  out.clear();
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    // A signal can interrupt a read before any byte arrives; that is no error, so the same read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close, which may change errno.
      error = "cannot read " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  close(fd);
  return true;
}

bool import_wav(const Bytes& file, SoundRecord& sound, std::string& error) {
  const uint8_t* p = file.data();
  // The length is tested first, so an empty file's pointer is never read.
  if (file.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  const uint8_t* fmt = nullptr;
  uint32_t fmt_size = 0;
  const uint8_t* data = nullptr;
  uint32_t data_size = 0;
  // Chunks: four-character id, u32 size, the bytes, padded to an even length.
  for (size_t at = 12; at + 8 <= file.size();) {
    uint32_t size = u32(p + at + 4);
    size_t body = at + 8;
    // The loop condition guarantees that body is within the file, so this subtraction cannot wrap,
    // whatever size the chunk claims.
    if (size > file.size() - body) {
      if (std::memcmp(p + at, "data", 4) != 0) {
        error = "a chunk runs past the end of the file";
        return false;
      }
      size = static_cast<uint32_t>(file.size() - body);  // a truncated data chunk
    }
    // The first chunk of each kind wins, and the two may come in either order. Chunks with other
    // ids are stepped over.
    if (std::memcmp(p + at, "fmt ", 4) == 0 && !fmt) {
      fmt = p + body;
      fmt_size = size;
    } else if (std::memcmp(p + at, "data", 4) == 0 && !data) {
      data = p + body;
      data_size = size;
    }
    // The pad byte is not part of the stored size: a 5-byte chunk at 12 has its body at 20, and
    // the next chunk starts at 26. A position past the end just stops the loop.
    at = body + size + (size & 1);
  }
  if (!fmt || fmt_size < 16) {
    error = "the WAVE file has no format chunk";
    return false;
  }
  if (!data) {
    error = "the WAVE file has no data chunk";
    return false;
  }
  uint16_t tag = u16(fmt);
  uint16_t channels = u16(fmt + 2);
  uint32_t rate = u32(fmt + 4);
  uint16_t bits = u16(fmt + 14);
  // A 16-byte format chunk has no count of extra bytes, so the count is taken as 0.
  uint16_t extra = fmt_size >= kWaveFormatSize ? u16(fmt + 16) : 0;
  // The min keeps the subtraction from wrapping for chunks of 16 or 17 bytes. A 40-byte chunk
  // leaves room for 22 extra bytes.
  if (extra > fmt_size - std::min<uint32_t>(fmt_size, kWaveFormatSize)) {
    error = "the format chunk's extra bytes run past its end";
    return false;
  }
  // An extensible header whose sub-format is PCM describes plain PCM.
  if (tag == kFormatExtensible && extra >= 22 && u16(fmt + kWaveFormatSize + 6) == kFormatPcm)
    tag = kFormatPcm;
  // The record keeps channels and bits in one byte each and the rate in a signed 32-bit field;
  // larger values would be cut by the casts below.
  if (channels == 0 || channels > 255 || bits > 255 || rate > INT32_MAX) {
    error = "unsupported format: " + std::to_string(channels) + " channels, " +
            std::to_string(bits) + " bits, " + std::to_string(rate) + " Hz";
    return false;
  }
  if (tag == kFormatPcm && bits != 8 && bits != 16) {
    error = "PCM sounds must have 8 or 16 bits per sample, not " + std::to_string(bits);
    return false;
  }
  // The record is written only from here on, so a failed import leaves it unchanged.
  sound.rate = static_cast<int32_t>(rate);
  sound.tag = tag;
  sound.channels = static_cast<uint8_t>(channels);
  sound.bits = static_cast<uint8_t>(bits);
  sound.data.clear();
  // Extensible PCM already has the plain PCM tag here, so its header is dropped. For the rest the
  // count is written out anew, which gives a 16-byte header the full 18 bytes.
  if (tag != kFormatPcm) {
    sound.data.assign(fmt, fmt + 16);
    sound.data.push_back(static_cast<uint8_t>(extra));
    sound.data.push_back(static_cast<uint8_t>(extra >> 8));
    sound.data.insert(sound.data.end(), fmt + kWaveFormatSize, fmt + kWaveFormatSize + extra);
  }
  sound.data.insert(sound.data.end(), data, data + data_size);
  return true;
}

bool export_wav(const SoundRecord& sound, Bytes& file) {
  Bytes fmt, data;
  auto put16 = [](Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  if (sound.tag == kFormatPcm) {
    // Bytes per sample frame: 2 channels of 16 bits give 4, and at 22050 Hz 88200 bytes per
    // second.
    uint32_t align = sound.channels * sound.bits / 8u;
    uint32_t rate = static_cast<uint32_t>(sound.rate);
    put16(fmt, kFormatPcm);
    put16(fmt, sound.channels);
    put16(fmt, rate);
    put16(fmt, rate >> 16);
    put16(fmt, rate * align);
    put16(fmt, (rate * align) >> 16);
    put16(fmt, align);
    put16(fmt, sound.bits);
    data = sound.data;
  } else {
    // The count of extra bytes sits at offset 16, so 18 bytes must be present before it can be
    // read.
    if (sound.data.size() < kWaveFormatSize) return false;
    size_t header = kWaveFormatSize + u16(sound.data.data() + 16);
    if (header > sound.data.size()) return false;
    fmt.assign(sound.data.begin(), sound.data.begin() + static_cast<std::ptrdiff_t>(header));
    data.assign(sound.data.begin() + static_cast<std::ptrdiff_t>(header), sound.data.end());
  }
  file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  auto chunk = [&](const char* id, const Bytes& body) {
    file.insert(file.end(), id, id + 4);
    put16(file, static_cast<uint32_t>(body.size()));
    put16(file, static_cast<uint32_t>(body.size() >> 16));
    file.insert(file.end(), body.begin(), body.end());
    // The pad byte keeps the next chunk at an even offset and is left out of the size written
    // above.
    if (body.size() & 1) file.push_back(0);
  };
  chunk("fmt ", fmt);
  chunk("data", data);
  // The RIFF size excludes its own id and size field. It can be filled in only now, when both
  // chunks and their padding are in place.
  uint32_t riff = static_cast<uint32_t>(file.size() - 8);
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  // The record's own fields must be the ones the file's header gives back.
  SoundRecord back;
  std::string error;
  // This turns down records a WAV file cannot carry, such as PCM with 12 bits, a negative rate, or
  // a rate that differs from the one in a compressed sound's header. The file buffer has been
  // filled even then.
  return import_wav(file, back, error) && back.rate == sound.rate && back.tag == sound.tag &&
         back.channels == sound.channels && back.bits == sound.bits && back.data == sound.data;
}

bool import_midi(const Bytes& file, Bytes& music, std::string& error) {
  // 14 bytes are a complete header chunk: the id, a 32-bit length and three 16-bit fields.
  if (file.size() < 14 || std::memcmp(file.data(), "MThd", 4) != 0) {
    error = "not a standard MIDI file (no MThd header)";
    return false;
  }
  music = file;
  return true;
}

}  // namespace tools
