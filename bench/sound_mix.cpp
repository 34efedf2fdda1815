// The mixer's cost: one second of output (22,050 frames, five full mix
// buffers and part of a sixth) from 32 looping channels of mixed sample
// widths, channel counts, rates, balances and speeds, as the feeder mixes
// them: each buffer cleared, then every channel added in turn.
//
// The floor, in the same run, adds 32 stereo 16-bit streams that are
// already at the output rate into the buffers with the same limit: what a
// mixer would cost that had nothing to convert, interpolate or delay.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound.h"

using namespace values;

namespace {

constexpr int32_t kSecondFrames = 22050;

struct Layout {
  int32_t rate, channels, bits;
  double balance, speed;
};

// Exact steps (22,050 Hz at speed +-1) and interpolated ones, both widths
// and both channel counts, delays from every balance.
constexpr Layout kLayouts[audio::kChannelCount] = {
    {22050, 1, 16, 0, 1},     {22050, 2, 16, 0.5, 1},  {11025, 1, 8, -1, 1},
    {44100, 2, 16, 2, 1},     {8000, 1, 16, -0.3, 1},  {22050, 1, 8, 3, -1},
    {22050, 2, 8, -2, 1.5},   {16000, 2, 16, 1, 0.75}, {11025, 2, 8, 0, 2},
    {32000, 1, 16, 0.1, 1.1}, {22050, 1, 16, -4, 0.5}, {48000, 2, 16, 4, 1},
    {22050, 2, 16, 0, -1},    {11025, 1, 16, 1.5, -1}, {22050, 1, 8, 0, 1},
    {44100, 1, 8, -1.5, 0.9}, {22050, 1, 16, 0.7, 1},  {22050, 2, 16, -0.7, 1},
    {11025, 1, 8, 2.5, 1},    {44100, 2, 16, -2.5, 1}, {8000, 1, 16, 0, -1.3},
    {22050, 1, 8, 1, 1},      {22050, 2, 8, -1, 1},    {16000, 2, 16, 0.2, 1},
    {11025, 2, 8, -0.2, 1},   {32000, 1, 16, 3.5, 1},  {22050, 1, 16, -3.5, 1.25},
    {48000, 2, 16, 0, 0.6},   {22050, 2, 16, 1, 1},    {11025, 1, 16, -1, 1},
    {22050, 1, 8, 0.4, -0.8}, {44100, 1, 8, -0.4, 1},
};

// Half a second of a ramp in each layout.
std::vector<Sound> make_sounds() {
  std::vector<Sound> sounds;
  for (const Layout& l : kLayouts) {
    const int32_t width = l.bits / 8;
    const int32_t bytes = l.rate / 2 * l.channels * width;
    Sound s = audio::sound_create(bytes);
    s->sample_rate = l.rate;
    s->channels = l.channels;
    s->bits_per_sample = l.bits;
    for (int32_t i = 0; i < bytes; ++i) s->data[i] = static_cast<uint8_t>(i * 7);
    sounds.push_back(s);
  }
  return sounds;
}

std::vector<audio::Channel> start_channels(const std::vector<Sound>& sounds) {
  std::vector<audio::Channel> channels(sounds.size());
  for (size_t i = 0; i < sounds.size(); ++i) {
    const Layout& l = kLayouts[i];
    const audio::ChannelSettings s = audio::channel_settings(sounds[i], 0.1, l.balance, l.speed);
    channels[i] = audio::channel_new(sounds[i], s, audio::kEndlessLoops);
  }
  return channels;
}

void BM_mix_32_channels_one_second(benchmark::State& state) {
  std::vector<Sound> sounds = make_sounds();
  std::vector<audio::Channel> channels = start_channels(sounds);
  std::vector<int16_t> mix(2 * audio::kMixFrames);
  for (auto _ : state) {
    for (int32_t done = 0; done < kSecondFrames; done += audio::kMixFrames) {
      const int32_t frames = std::min(audio::kMixFrames, kSecondFrames - done);
      std::memset(mix.data(), 0, mix.size() * 2);
      for (audio::Channel& c : channels) audio::channel_mix(c, mix.data(), frames);
      benchmark::DoNotOptimize(mix.data());
    }
  }
  for (Sound& s : sounds) ValueTraits<Sound>::release(s);
}
BENCHMARK(BM_mix_32_channels_one_second)->Unit(benchmark::kMicrosecond);

void BM_floor_add_32_streams_one_second(benchmark::State& state) {
  std::vector<std::vector<int16_t>> streams(audio::kChannelCount,
                                            std::vector<int16_t>(2 * kSecondFrames));
  for (size_t s = 0; s < streams.size(); ++s)
    for (size_t i = 0; i < streams[s].size(); ++i)
      streams[s][i] = static_cast<int16_t>((i * 7 + s * 131) % 6000 - 3000);
  std::vector<int16_t> mix(2 * audio::kMixFrames);
  for (auto _ : state) {
    for (int32_t done = 0; done < kSecondFrames; done += audio::kMixFrames) {
      const int32_t frames = std::min(audio::kMixFrames, kSecondFrames - done);
      std::memset(mix.data(), 0, mix.size() * 2);
      for (const std::vector<int16_t>& stream : streams)
        audio::mix_add(mix.data(), stream.data() + 2 * done, frames);
      benchmark::DoNotOptimize(mix.data());
    }
  }
}
BENCHMARK(BM_floor_add_32_streams_one_second)->Unit(benchmark::kMicrosecond);

}  // namespace
