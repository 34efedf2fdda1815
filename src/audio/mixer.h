// The mixer: sound channels read at their own speed, volume and balance and
// added into stereo 16-bit mix buffers at 22,050 frames a second. Plain
// arithmetic over the channel records, with no device and no state of its
// own; the sound engine owns the channels and the buffers.
#pragma once

#include <cstdint>

#include "audio/sound.h"

namespace audio {

constexpr int32_t kChannelCount = 32;
// A mix buffer: 4,096 stereo frames of two 16-bit samples, 16,384 bytes.
constexpr int32_t kMixFrames = 4096;
constexpr int32_t kMixBufferBytes = kMixFrames * 4;
// A loop count of 0 or less plays this many times: until stopped.
constexpr int32_t kEndlessLoops = 0x40000000;
// The mix is limited to this on both sides of 0.
constexpr int32_t kMixLimit = 32767;

struct Channel {
  int32_t size = 0;  // bytes of the sound's data; 0 = free
  const uint8_t* data = nullptr;
  double left_gain = 0;  // volume x left balance factor
  double right_gain = 0;
  double position = 0;  // read position in source bytes (fractional)
  double step = 0;      // source bytes per output frame; negative plays backwards
  // The right side reads at position + delay, the left at position - delay,
  // so that the louder side is heard up to 20 output frames earlier.
  double delay = 0;
  int32_t loops = 0;              // plays left, the current one included
  values::Sound sound = nullptr;  // keeps the data alive; gives the sample layout
};

// What starting a sound sets in its channel: from the volume (not limited),
// the balance (-10 ... 10) and the speed (1 is the sound's own rate).
struct ChannelSettings {
  double left_gain;
  double right_gain;
  double step;
  double delay;
};
ChannelSettings channel_settings(values::Sound sound, double volume, double balance, double speed);

// Where the channel starts and restarts: at its end when it plays backwards.
double channel_start(const Channel& channel);

// A channel over the sound with the settings, playing loops times from its
// start. It takes no reference to the sound.
Channel channel_new(values::Sound sound, const ChannelSettings& settings, int32_t loops);
// The range a changed delay keeps the position in: -|delay| ... |delay| +
// size - one frame.
double channel_first_position(const Channel& channel);
double channel_last_position(const Channel& channel);

// Adds up to `frames` frames of the channel to `mix` (interleaved stereo),
// each side limited to +-32,767, advancing the position by the step for
// each. Returns the frames produced before neither side lay in the data.
int32_t channel_produce(Channel& channel, int16_t* mix, int32_t frames);

// Whether both read positions, rounded, lie outside the data.
bool channel_ran_out(const Channel& channel);

// Mixes the channel into `frames` frames of `mix`, restarting it for each
// further loop when it runs out. False when it has played its last loop
// (or cannot produce a frame at all), so that the caller frees it.
bool channel_mix(Channel& channel, int16_t* mix, int32_t frames);

// Adds `frames` stereo frames of `source` to `mix`, limited as the channels are.
void mix_add(int16_t* mix, const int16_t* source, int32_t frames);

}  // namespace audio
