// The sound engine: plays sounds on the audio output. PCM sounds are mixed
// on 32 channels into a stereo 16-bit 22,050 Hz stream, handed to the output
// in three buffers of 4,096 frames that the feeder refills on every time tick
// as the output gives them back; there is no audio thread and no callback.
// A sound that stays compressed plays on its own in its format (direct
// mode), which only the null output takes.
//
// The output is opened by the first sound (or mix source) and closed by the
// feeder when everything has played, by stop all and at the end of the run.
// When it cannot be opened, sound_play is ignored for 36 ticks.
#pragma once

#include <cstdint>

#include "audio/mixer.h"
#include "audio/sound.h"
#include "platform/audio_output.h"

namespace audio {

constexpr int32_t kErrorTicks = 36;

enum class SoundMode : uint8_t { mixing, direct };

// One of the three output buffers: free (done) when not queued or when the
// output has played past its end.
struct OutputBuffer {
  const uint8_t* data = nullptr;
  int32_t length = 0;
  bool queued = false;
  int64_t end = 0;  // the output's played count at which it is done
};

struct DirectPlay {
  const uint8_t* data = nullptr;  // the next chunk, in the current sound's data
  int32_t remaining = 0;          // bytes
  int32_t loops = 0;
  double position_offset = 0;  // seconds
  int32_t block_align = 1024;
  int32_t bytes_per_second = 22050;
  int32_t chunk = 16384;
  platform::WaveFormat format = {};  // the output's, from the sound's header
};

struct SoundEngine {
  const platform::AudioOutputBackend* device = nullptr;
  int64_t written = 0;  // bytes queued since the output was opened
  SoundMode mode = SoundMode::mixing;
  values::Sound current = nullptr;  // the sound last started (a reference), or none
  bool paused = false;
  int32_t error_countdown = -1;
  int32_t active = 0;
  OutputBuffer buffers[3];
  int16_t* mix[3] = {};  // kMixFrames stereo frames each
  Channel channels[kChannelCount];
  DirectPlay direct;
  bool sources_playing = false;  // a mix source gave samples to the last buffer
};

extern SoundEngine g_sound;

// Opens an output for a format; the platform's by default. Tests put their
// own in its place.
using OutputOpener = const platform::AudioOutputBackend* (*)(const platform::WaveFormat&);
void sound_set_output_opener(OutputOpener opener);

// Allocates the three mix buffers (once) when the program starts running.
void sound_allocate_mix_buffers();

// sound_play: a loop count of 0 or less plays until stopped; restart puts a
// sound that already plays back to its start.
void sound_play(values::Sound sound, int32_t loops, bool restart, double volume, double balance,
                double speed);
void sound_stop_all();
void sound_stop(values::Sound sound);
void sound_pause(bool pause);
double sound_position();
void sound_set_position(double seconds);
// Whether the output is open; whether this sound's block plays.
bool sound_device_open();
bool sound_is_playing(values::Sound sound);

// The feeder: once per time tick.
void sound_feed();

}  // namespace audio
