// The sound engine with an output that keeps what it is given, for tests of
// the mix sources: each look runs the feeder once and takes the first mix
// buffer it makes.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/mix_source.h"
#include "audio/sound_engine.h"
#include "platform/audio_output.h"

namespace fixture {

class MixCapture {
 public:
  MixCapture() {
    g_buffers().clear();
    audio::sound_set_output_opener(open);
    audio::sound_allocate_mix_buffers();
  }
  ~MixCapture() {
    audio::sound_stop_all();
    for (int s = 0; s < static_cast<int>(audio::MixSource::count); ++s)
      audio::mix_source_set(static_cast<audio::MixSource>(s), nullptr);
    audio::g_sound.sources_playing = false;
    audio::sound_set_output_opener(nullptr);
  }
  MixCapture(const MixCapture&) = delete;
  MixCapture& operator=(const MixCapture&) = delete;

  // The first buffer the feeder fills now (every queued one counts as
  // played), or an empty one when it fills none.
  std::vector<int16_t> next_buffer() {
    g_buffers().clear();
    audio::sound_feed();
    if (g_buffers().empty()) return {};
    return g_buffers().front();
  }

 private:
  static std::vector<std::vector<int16_t>>& g_buffers() {
    static std::vector<std::vector<int16_t>> buffers;
    return buffers;
  }
  static int64_t& g_written() {
    static int64_t written = 0;
    return written;
  }
  static const platform::AudioOutputBackend* open(const platform::WaveFormat&) {
    static const platform::AudioOutputBackend kKeeping = {
        "keeping",
        [](const platform::WaveFormat&) { return true; },
        [](const uint8_t* data, int32_t bytes) {
          const auto* samples = reinterpret_cast<const int16_t*>(data);
          g_buffers().emplace_back(samples, samples + bytes / 2);
          g_written() += bytes;
          return true;
        },
        [] { return g_written(); },  // plays at once
        [] {},
        [] {},
        [] {},
        [] {},
        [] {},
    };
    return &kKeeping;
  }
};

}  // namespace fixture
