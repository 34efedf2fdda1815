#include "platform/audio_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/device.h"

namespace platform {

namespace {

constexpr int64_t kTickMs = 55;

// The pace of outputs without a clock of their own: each tick plays the
// bytes of 55 ms of the open format, as far as they are queued. Time that
// finds the queue empty is lost, as it is for a device that runs dry.
struct NominalClock {
  int64_t queued = 0;
  int64_t played = 0;
  int64_t bytes_per_second = 1;
  int64_t thousandths = 0;  // of a byte, carried from tick to tick
  bool paused = false;

  void open(const WaveFormat& format) {
    *this = {};
    bytes_per_second = std::max(format.bytes_per_second, 1);
  }
  void tick() {
    if (paused) return;
    thousandths += bytes_per_second * kTickMs;
    played = std::min(queued, played + thousandths / 1000);
    thousandths = played == queued ? 0 : thousandths % 1000;
  }
  void reset() { played = queued; }
};

NominalClock g_clock;

bool clock_write(const uint8_t*, int32_t bytes) {
  g_clock.queued += bytes;
  return true;
}
int64_t clock_played() { return g_clock.played; }
void clock_tick() { g_clock.tick(); }
void clock_pause() { g_clock.paused = true; }
void clock_resume() { g_clock.paused = false; }
void clock_reset() { g_clock.reset(); }

bool null_open(const WaveFormat& format) {
  g_clock.open(format);
  return true;
}
void null_close() {}

// ---- The file of --audio-out --------------------------------------------------

// A canonical 44-byte WAV header; the two sizes are brought up to date
// after every buffer, so that the file is complete however the run ends.
constexpr int32_t kWavHeaderSize = 44;
constexpr uint32_t kMaxWavData = 0xFFFFFFFFu - (kWavHeaderSize - 8);

int g_file = -1;
uint32_t g_file_data = 0;  // bytes of samples in the file

void put_u16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
  put_u16(p, v & 0xFFFF);
  put_u16(p + 2, v >> 16);
}

bool write_all(const uint8_t* data, size_t bytes, off_t at) {
  while (bytes > 0) {
    ssize_t n = pwrite(g_file, data, bytes, at);
    if (n <= 0) return false;
    data += n;
    bytes -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

bool write_sizes() {
  uint8_t riff[4], data[4];
  put_u32(riff, kWavHeaderSize - 8 + g_file_data);
  put_u32(data, g_file_data);
  return write_all(riff, 4, 4) && write_all(data, 4, 40);
}

bool file_open(const WaveFormat& format) {
  // The file holds the mix only; a compressed sound playing on its own
  // leaves nothing in it.
  g_clock.open(format);
  return true;
}

bool file_write(const uint8_t* data, int32_t bytes) {
  g_clock.queued += bytes;
  if (g_clock.bytes_per_second != kMixFormat.bytes_per_second || bytes <= 0) return true;
  if (uint64_t{g_file_data} + static_cast<uint32_t>(bytes) > kMaxWavData) return true;
  if (write_all(data, static_cast<size_t>(bytes), kWavHeaderSize + off_t{g_file_data})) {
    g_file_data += static_cast<uint32_t>(bytes);
    write_sizes();
  }
  return true;
}

const AudioOutputBackend kNull = {"null",      null_open,    clock_write, clock_played, clock_tick,
                                  clock_pause, clock_resume, clock_reset, null_close};
const AudioOutputBackend kFile = {"file",      file_open,    file_write,  clock_played, clock_tick,
                                  clock_pause, clock_resume, clock_reset, null_close};

}  // namespace

const AudioOutputBackend& audio_output_null() { return kNull; }
const AudioOutputBackend& audio_output_file() { return kFile; }

bool audio_out_file_start(const char* path) {
  if (g_file >= 0) close(g_file);
  g_file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (g_file < 0) return false;
  g_file_data = 0;
  uint8_t header[kWavHeaderSize] = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                                    'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,   0};
  const WaveFormat& f = kMixFormat;
  put_u16(header + 20, static_cast<uint32_t>(f.format_tag));
  put_u16(header + 22, static_cast<uint32_t>(f.channels));
  put_u32(header + 24, static_cast<uint32_t>(f.rate));
  put_u32(header + 28, static_cast<uint32_t>(f.bytes_per_second));
  put_u16(header + 32, static_cast<uint32_t>(f.block_align));
  put_u16(header + 34, static_cast<uint32_t>(f.bits));
  header[36] = 'd';
  header[37] = 'a';
  header[38] = 't';
  header[39] = 'a';
  if (!write_all(header, sizeof header, 0) || !write_sizes()) {
    close(g_file);
    g_file = -1;
    return false;
  }
  return true;
}

bool audio_out_file_active() { return g_file >= 0; }

const AudioOutputBackend* audio_output_open(const WaveFormat& format) {
  if (audio_out_file_active()) return kFile.open(format) ? &kFile : nullptr;
  if (format.format_tag != kMixFormat.format_tag) return kNull.open(format) ? &kNull : nullptr;
  static constexpr BackendSource<AudioOutputBackend> kDevices[] = {audio_output_sdl};
  return &device_choose<AudioOutputBackend>(kDevices, kNull,
                                            "no audio output: sounds are not heard", format);
}

}  // namespace platform
