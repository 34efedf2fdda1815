// The audio output: a wave output that plays queued buffers in order and
// tells how many bytes it has played, polled by the sound engine on every
// time tick (no callback reaches the run-time).
//
// Three back-ends: the sound card through SDL's audio subsystem, the file
// of --audio-out (a WAV file of exactly the buffers queued, in order), and
// the null output, which plays nothing. The file and the null output play
// at the nominal pace of the time tick, so that a run's sound depends on
// nothing but its ticks.
#pragma once

#include <cstdint>

namespace platform {

// A wave format as an output is opened for it.
struct WaveFormat {
  int32_t format_tag;  // 1 PCM, else a compressed format
  int32_t channels;
  int32_t rate;
  int32_t bytes_per_second;
  int32_t block_align;
  int32_t bits;
};

// The sound mix: PCM, stereo, 22,050 Hz, 16 bits.
constexpr WaveFormat kMixFormat = {1, 2, 22050, 88200, 4, 16};

struct AudioOutputBackend {
  const char* name;
  // True when the output is there and plays the format.
  bool (*open)(const WaveFormat& format);
  // Queues bytes behind everything queued before; false when refused. The
  // bytes are copied.
  bool (*write)(const uint8_t* data, int32_t bytes);
  // Bytes played since the output was opened; a reset counts everything
  // queued as played.
  int64_t (*played)();
  // One nominal tick (55 ms) has passed: outputs without a clock of their
  // own play that much.
  void (*tick)();
  void (*pause)();
  void (*resume)();
  // Drops whatever is queued and not yet played.
  void (*reset)();
  void (*close)();
};

// Opens the output for a format: the file of --audio-out when there is one,
// else the sound card, else the null output (a missing sound card is told
// once on standard error). Compressed formats, which only a decoder could
// play, go to the null output. Null when the output refuses the format.
const AudioOutputBackend* audio_output_open(const WaveFormat& format);

// --audio-out FILE: the mix goes into this WAV file (22,050 Hz stereo 16-bit
// PCM) instead of to a device. Creates the file at once, with its header;
// false when it cannot be written.
bool audio_out_file_start(const char* path);

// Whether the run sends its sound to a file.
bool audio_out_file_active();

// The back-ends themselves; the sound card's is in the module vorlin-sdl,
// null without it.
const AudioOutputBackend* audio_output_sdl();
const AudioOutputBackend& audio_output_file();
const AudioOutputBackend& audio_output_null();

}  // namespace platform
