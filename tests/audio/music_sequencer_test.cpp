#include "audio/music_sequencer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_functions.h"
#include "audio/midi_file.h"
#include "audio/music_state.h"
#include "audio/sound_engine.h"
#include "engine/run_loop.h"
#include "midi_builder.h"
#include "mix_capture.h"

using namespace values;
using namespace audio;

namespace {

using audio::g_music_state;
using fixture::Bytes;
using fixture::TrackEvents;

// A synthesiser that writes down what it is asked and renders a constant.
struct FakeSynth {
  std::vector<std::string> calls;
  Bytes loaded;
  std::vector<int32_t> rendered;  // frames of each render
};
FakeSynth g_synth;

const platform::SynthBackend kFakeSynth = {
    "fake",
    [](const char*) { return true; },
    [](const uint8_t* data, int64_t size) {
      g_synth.loaded.assign(data, data + size);
      g_synth.calls.push_back("load");
    },
    [] { g_synth.calls.push_back("unload"); },
    [](int64_t tick) { g_synth.calls.push_back("seek " + std::to_string(tick)); },
    [] { g_synth.calls.push_back("play"); },
    [] { g_synth.calls.push_back("stop"); },
    [](int16_t* out, int32_t frames) {
      g_synth.rendered.push_back(frames);
      for (int32_t i = 0; i < 2 * frames; ++i) out[i] = 1000;
      return true;
    },
};

// 96 ticks a quarter, 500 ms a quarter: a note for 500 ms, the end at 1 s.
Bytes one_second_tune() {
  return fixture::midi_file(96, {TrackEvents().note_on(0, 60).note_off(96, 60).end(96)});
}

class SequencerTest : public testing::Test {
 protected:
  void SetUp() override {
    audio::register_music_hooks();
    audio::music_sequencer_set_synth(&kFakeSynth);
    g_music_state = {};
    g_synth = {};
  }
  void TearDown() override { audio::music_close(); }

  void start(const Bytes& file, bool loop) {
    block_ = {core::kImageBackedRefs, static_cast<int32_t>(file.size()), 0,
              const_cast<uint8_t*>(file.data())};
    audio::music_start(&block_, loop);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) engine::run_loop_tick();
  }
  std::vector<std::string> calls() {
    std::vector<std::string> c;
    c.swap(g_synth.calls);
    return c;
  }
  // The last sample of the next mix buffer, or -1 when nothing is mixed.
  int produced() {
    std::vector<int16_t> buffer = mix_.next_buffer();
    return buffer.empty() ? -1 : buffer.back();
  }
  using Calls = std::vector<std::string>;

  MusicBlock block_;
  fixture::MixCapture mix_;
};

TEST_F(SequencerTest, TimeAdvancesANominalTickAtATimeAndTheEndClosesAtTheTickAfter) {
  Bytes file = one_second_tune();
  start(file, false);
  EXPECT_EQ(g_music_state.length_ms, 1000);
  EXPECT_EQ(calls(), (Calls{"load", "play"}));
  EXPECT_TRUE(audio::sound_device_open());
  ticks(18);
  EXPECT_EQ(g_music_state.position_ms, 990);
  ticks(1);  // 1045 ms: played to the end, which the next tick acts upon
  EXPECT_EQ(g_music_state.position_ms, 1000);
  EXPECT_TRUE(g_music_state.open);
  EXPECT_EQ(produced(), 1000);  // notes may still ring out
  ticks(1);
  EXPECT_FALSE(g_music_state.open);
  EXPECT_EQ(calls(), (Calls{"unload"}));
  EXPECT_EQ(produced(), -1);
}

TEST_F(SequencerTest, ALoopStartsTheSynthesiserAgainAtTickZero) {
  Bytes file = one_second_tune();
  start(file, true);
  ticks(19);
  calls();
  ticks(1);
  EXPECT_EQ(calls(), (Calls{"seek 0", "play"}));
  EXPECT_EQ(g_music_state.position_ms, 0);
  ticks(2);
  EXPECT_EQ(g_music_state.position_ms, 110);
}

TEST_F(SequencerTest, AMixAheadOfTheClockStartsALoopAgainWithoutAGap) {
  Bytes file = one_second_tune();
  start(file, true);
  calls();
  // Two looks at the mix fill six buffers of 4,096 frames: the synthesiser
  // starts again after 22,050 frames, in the sixth, and what follows comes
  // from the start.
  mix_.next_buffer();
  mix_.next_buffer();
  EXPECT_EQ(calls(), (Calls{"seek 0", "play"}));
  EXPECT_EQ(g_synth.rendered, (std::vector<int32_t>{4096, 4096, 4096, 4096, 4096, 1570, 2526}));
  // The clock ends the music and plays it again from 0, where the
  // synthesiser is already.
  ticks(20);
  EXPECT_EQ(calls(), (Calls{"play"}));
  EXPECT_EQ(g_music_state.position_ms, 0);
  // A move elsewhere moves the synthesiser.
  audio::music_seek(0);
  EXPECT_EQ(calls(), (Calls{"stop", "seek 0", "play"}));
}

TEST_F(SequencerTest, SeekingTurnsMillisecondsIntoTicksOfTheTempoMap) {
  // 250 ms a quarter from tick 96 (500 ms) on.
  Bytes file = fixture::midi_file(96, {TrackEvents().tempo(96, 250000).end(384)});
  start(file, false);
  EXPECT_EQ(g_music_state.length_ms, 1500);
  calls();
  audio::music_seek(750);
  EXPECT_EQ(calls(), (Calls{"stop", "seek 192", "play"}));
  ticks(1);
  EXPECT_EQ(g_music_state.position_ms, 805);
}

TEST_F(SequencerTest, PausedMusicNeitherMovesNorSounds) {
  Bytes file = one_second_tune();
  start(file, false);
  ticks(4);
  audio::music_toggle_pause();
  EXPECT_EQ(produced(), -1);
  ticks(100);
  EXPECT_EQ(g_music_state.position_ms, 220);
  EXPECT_TRUE(g_music_state.open);
  audio::music_toggle_pause();
  EXPECT_EQ(produced(), 1000);
  ticks(1);
  EXPECT_EQ(g_music_state.position_ms, 275);
}

TEST_F(SequencerTest, TheSynthesiserGetsTheCleanCopyOfTheFile) {
  Bytes file = fixture::midi_file(96, {TrackEvents().note_on(0, 60).note_off(96, 60).end(96)});
  file.resize(file.size() - 4);  // cut short
  start(file, false);
  EXPECT_TRUE(g_music_state.open);
  audio::MidiTiming timing;
  ASSERT_TRUE(audio::midi_timing_read(g_synth.loaded.data(),
                                      static_cast<int64_t>(g_synth.loaded.size()), timing));
  EXPECT_EQ(timing.end_tick, 96);
  audio::midi_timing_release(timing);
}

TEST_F(SequencerTest, WhatIsNoMidiFileFailsToOpenAndStartsTheRetryCountdown) {
  for (const Bytes& file : {Bytes{}, Bytes(100, 0), Bytes{'M', 'T', 'h', 'd'}}) {
    g_music_state = {};
    start(file, false);
    EXPECT_FALSE(g_music_state.open);
    EXPECT_EQ(g_music_state.retry_countdown, 90);
  }
  EXPECT_EQ(calls(), Calls{});
}

}  // namespace
