/*
 * Exercises the sound engine against a recording output, so that mixing, buffer reuse and closing
 * can be checked without hardware or real time. Playing a sound opens the output through the
 * opener set in SetUp, and sound_feed, one call per tick, writes a buffer for each one the output
 * has finished with. The tests decide how far the output has played by changing g_out.played,
 * usually through drain(). Later tests cover mix sources, which add samples beside the channels,
 * and the direct mode, which sends compressed data unmixed.
 */
#include "audio/sound_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/mix_source.h"
#include "engine/run_loop.h"
#include "sound_fixture.h"

using namespace values;

namespace {

using namespace sound_fixture;
using Samples = std::vector<int16_t>;

// An output that records what it is given and plays as far as the test says.
struct FakeOutput {
  bool refuse = false;
  int32_t opens = 0, closes = 0, resets = 0, pauses = 0, resumes = 0;
  platform::WaveFormat format = {};
  std::vector<std::vector<uint8_t>> buffers;
  // Both counts are running totals in bytes, and their difference is what the output still holds.
  // Opening or closing does not reset them.
  int64_t queued = 0;
  int64_t played = 0;

  // Plays everything queued.
  void drain() { played = queued; }
  // Copies the bytes into 16-bit samples, two bytes each, since the byte buffer itself is not an
  // array of int16_t. The result is interleaved, left before right.
  Samples samples(size_t buffer) const {
    Samples out(buffers[buffer].size() / 2);
    std::memcpy(out.data(), buffers[buffer].data(), out.size() * 2);
    return out;
  }
};
FakeOutput g_out;

const platform::AudioOutputBackend kFake = {
    "fake",
    [](const platform::WaveFormat& format) {
      // Refused attempts count too, which lets a test tell a start that was ignored from one that
      // tried and failed.
      ++g_out.opens;
      g_out.format = format;
      return !g_out.refuse;
    },
    [](const uint8_t* data, int32_t bytes) {
      g_out.buffers.emplace_back(data, data + bytes);
      g_out.queued += bytes;
      return true;
    },
    [] { return g_out.played; },
    [] {},
    [] { ++g_out.pauses; },
    [] { ++g_out.resumes; },
    [] {
      ++g_out.resets;
      // A reset hands back everything queued, so no buffer stays outstanding afterwards.
      g_out.played = g_out.queued;
    },
    [] { ++g_out.closes; },
};

// A null result is how the engine learns that the output could not be opened.
const platform::AudioOutputBackend* open_fake(const platform::WaveFormat& format) {
  return kFake.open(format) ? &kFake : nullptr;
}

class SoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_out = FakeOutput{};
    audio::sound_set_output_opener(open_fake);
    audio::sound_allocate_mix_buffers();
  }
  // The engine's state is global, so whatever a test may have left is undone: a running error
  // countdown, direct mode, a mix source or the keyboard's pause. Sounds are stopped first, while
  // the fake opener is still in place.
  void TearDown() override {
    audio::sound_stop_all();
    audio::g_sound.error_countdown = -1;
    audio::g_sound.mode = audio::SoundMode::mixing;
    audio::g_sound.sources_playing = false;
    audio::mix_source_set(audio::MixSource::music, nullptr);
    audio::sound_set_output_opener(nullptr);
    engine::run_loop_paused = false;
  }

  // The default volume of 1.25 comes out as gain 1, so a sample of 1000 reaches the mix as 1000. A
  // volume of 2.5 gives gain 2.0.
  static void play(Sound s, int32_t loops = 1, bool restart = true, double volume = 1.25,
                   double balance = 0, double speed = 1) {
    audio::sound_play(s, loops, restart, volume, balance, speed);
  }
};

// Samples 1, 2, 3 ... n.
Samples counting(int32_t n, int16_t step = 1) {
  Samples s(static_cast<size_t>(n));
  // Values stay distinct as long as n times step fits in 16 bits; the longest use here, 16,384
  // samples, does.
  for (int32_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>((i + 1) * step);
  return s;
}

// The left side of a mix buffer.
Samples left_of(const Samples& mix) {
  Samples left;
  for (size_t i = 0; i < mix.size(); i += 2) left.push_back(mix[i]);
  return left;
}

TEST_F(SoundEngineTest, TheFirstSoundOpensTheOutputForTheMix) {
  Held s(pcm16({100, 200}));
  play(s.value);
  EXPECT_EQ(g_out.opens, 1);
  EXPECT_EQ(g_out.format.rate, 22050);
  // The mix is stereo even though the sound is mono.
  EXPECT_EQ(g_out.format.channels, 2);
  EXPECT_EQ(g_out.format.bits, 16);
  EXPECT_TRUE(audio::sound_device_open());
  EXPECT_TRUE(audio::sound_is_playing(s.value));
  EXPECT_EQ(audio::g_sound.active, 1);
}

// The sound has exactly three buffers' worth of frames. Each mono sample goes to both sides, so a
// buffer holds 2 x 4096 samples, or 16,384 bytes.
TEST_F(SoundEngineTest, TheFeederFillsEveryFreeBufferWhileChannelsPlay) {
  Held s(pcm16(Samples(3 * audio::kMixFrames, 1000)));
  play(s.value);
  audio::sound_feed();
  ASSERT_EQ(g_out.buffers.size(), 3u);
  for (size_t b = 0; b < 3; ++b) {
    EXPECT_EQ(g_out.buffers[b].size(), size_t{audio::kMixBufferBytes});
    EXPECT_EQ(g_out.samples(b), Samples(2 * audio::kMixFrames, 1000));
  }
  // Nothing comes back, nothing more is written.
  audio::sound_feed();
  EXPECT_EQ(g_out.buffers.size(), 3u);
  // The sound has ended: the next tick finds no channel and, once the
  // buffers are back, closes the output.
  EXPECT_EQ(audio::g_sound.active, 0);
  EXPECT_TRUE(audio::sound_device_open());
  g_out.drain();
  audio::sound_feed();
  EXPECT_FALSE(audio::sound_device_open());
  EXPECT_EQ(g_out.closes, 1);
  EXPECT_EQ(g_out.buffers.size(), 3u);
}

// Most ticks of a run find nothing to do; a sound started after them is fed
// at the next tick as at the first, and the output still closes once it has
// played.
TEST_F(SoundEngineTest, ASoundStartedAfterIdleTicksIsFedAtTheNextTick) {
  for (int tick = 0; tick < 3; ++tick) audio::sound_feed();
  EXPECT_EQ(g_out.opens, 0);
  Held s(pcm16(Samples(audio::kMixFrames, 500)));
  play(s.value);
  audio::sound_feed();
  ASSERT_EQ(g_out.buffers.size(), 1u);
  EXPECT_EQ(g_out.samples(0), Samples(2 * audio::kMixFrames, 500));
  g_out.drain();
  audio::sound_feed();
  EXPECT_FALSE(audio::sound_device_open());
  for (int tick = 0; tick < 3; ++tick) audio::sound_feed();
  play(s.value);
  EXPECT_EQ(g_out.opens, 2);
  audio::sound_feed();
  // The list of buffers survives a close, so the second one here is the first of the reopened
  // output.
  EXPECT_EQ(g_out.buffers.size(), 2u);
}

TEST_F(SoundEngineTest, ABufferIsWrittenOnlyWhenTheOutputHasPlayedIt) {
  Held s(pcm16(Samples(10 * audio::kMixFrames, 7)));
  play(s.value);
  audio::sound_feed();
  // One byte short of a whole buffer frees nothing. The full 16,384 bytes free one of the three,
  // and exactly one more is written.
  g_out.played = audio::kMixBufferBytes - 1;
  audio::sound_feed();
  EXPECT_EQ(g_out.buffers.size(), 3u);
  g_out.played = audio::kMixBufferBytes;
  audio::sound_feed();
  EXPECT_EQ(g_out.buffers.size(), 4u);
}

TEST_F(SoundEngineTest, TheSameSoundTwice) {
  Held s(pcm16(counting(4 * audio::kMixFrames)));
  play(s.value);
  audio::sound_feed();  // three buffers: 3 x 4096 frames played
  audio::Channel& c = audio::g_sound.channels[0];
  // The position counts bytes: 3 x 4096 frames of 2 bytes make 24,576 of the sound's 32,768, so
  // the channel is still playing when the sound is started again.
  const double position = c.position;
  ASSERT_GT(position, 0);
  // Without restart: the same channel goes on, with the new volume.
  play(s.value, 1, false, 2.5);
  EXPECT_EQ(audio::g_sound.active, 1);
  EXPECT_DOUBLE_EQ(c.position, position);
  EXPECT_DOUBLE_EQ(c.left_gain, 2.0);
  // With restart: back to the start in the same channel.
  play(s.value, 1, true);
  EXPECT_EQ(audio::g_sound.active, 1);
  EXPECT_DOUBLE_EQ(c.position, 0);
  // A size of 0 marks a free channel, which shows that no second one was taken.
  EXPECT_EQ(audio::g_sound.channels[1].size, 0);
}

TEST_F(SoundEngineTest, ALongerDelayKeepsAnUpdatedPositionInRange) {
  Held s(pcm16(counting(100)));
  // A negative speed plays backwards from the last frame: 100 samples are 200 bytes, less one
  // frame of 2.
  play(s.value, 1, false, 1, 0, -1);  // starts at the end: 198
  play(s.value, 1, false, 1, 10, 1);  // the delay grows to 80
  const audio::Channel& c = audio::g_sound.channels[0];
  EXPECT_DOUBLE_EQ(c.delay, 80);
  EXPECT_DOUBLE_EQ(c.position, 198);
  play(s.value, 1, true, 1, 10, -1);
  // The position includes the delay, so a backward start lies at 80 + 200 - 2 = 278. The earlier
  // 198 stayed valid because the longer delay only widened the range.
  EXPECT_DOUBLE_EQ(c.position, 80 + 200 - 2);
}

TEST_F(SoundEngineTest, AThirtyThirdSoundReplacesTheChannelNearestItsEnd) {
  std::vector<Sound> sounds;
  // All channels are filled with different sounds, since the same sound would reuse its own
  // channel. None has been fed yet, so what is left equals the full length.
  for (int32_t i = 0; i < audio::kChannelCount; ++i) {
    // Channel 5 has the least left: the shortest sound.
    sounds.push_back(pcm16(Samples(i == 5 ? 10 : 100 + i, 1)));
    play(sounds.back());
  }
  EXPECT_EQ(audio::g_sound.active, audio::kChannelCount);
  Held extra(pcm16(Samples(50, 2)));
  play(extra.value);
  EXPECT_EQ(audio::g_sound.active, audio::kChannelCount);
  EXPECT_EQ(audio::g_sound.channels[5].sound, extra.value);
  EXPECT_FALSE(audio::sound_is_playing(sounds[5]));
  EXPECT_EQ(sounds[5]->refs, 1);  // the channel's reference was dropped
  // These sounds are not wrapped in Held, so the test gives up its own references here.
  for (Sound& s : sounds) release(s);
}

TEST_F(SoundEngineTest, LoopCountZeroPlaysUntilStopped) {
  Held s(pcm16({100, 200, 300}));
  play(s.value, 0);
  // Each round returns all buffers before feeding, so 20 ticks write 20 x 3 = 60 buffers.
  for (int tick = 0; tick < 20; ++tick) {
    g_out.drain();
    audio::sound_feed();
  }
  EXPECT_TRUE(audio::sound_is_playing(s.value));
  const size_t frames = g_out.buffers.size() * audio::kMixFrames;
  EXPECT_EQ(frames, 60u * audio::kMixFrames);
  EXPECT_EQ(left_of(g_out.samples(g_out.buffers.size() - 1)).back(),
            (Samples{100, 200, 300}[(frames - 1) % 3]));
  audio::sound_stop(s.value);
  EXPECT_FALSE(audio::sound_is_playing(s.value));
  EXPECT_EQ(audio::g_sound.active, 0);
}

TEST_F(SoundEngineTest, StopAllClosesTheOutputAndFreesEverything) {
  Held a(pcm16(Samples(100, 1)));
  Held b(pcm16(Samples(100, 2)));
  play(a.value);
  play(b.value);
  audio::sound_pause(true);
  audio::sound_stop_all();
  EXPECT_EQ(g_out.resets, 1);
  EXPECT_EQ(g_out.closes, 1);
  EXPECT_FALSE(audio::sound_device_open());
  EXPECT_EQ(audio::g_sound.active, 0);
  EXPECT_FALSE(audio::g_sound.paused);
  EXPECT_EQ(audio::g_sound.current, nullptr);
  // One reference is left, the test's own: both the channels and the current sound have let go.
  EXPECT_EQ(a->refs, 1);
  EXPECT_EQ(b->refs, 1);
}

TEST_F(SoundEngineTest, PauseHoldsTheFeederAndAnotherSoundResumes) {
  Held s(pcm16(Samples(10 * audio::kMixFrames, 5)));
  audio::sound_pause(true);  // no output yet: nothing happens
  EXPECT_FALSE(audio::g_sound.paused);
  play(s.value);
  audio::sound_pause(true);
  audio::sound_pause(true);
  EXPECT_EQ(g_out.pauses, 1);
  EXPECT_TRUE(audio::g_sound.paused);
  audio::sound_feed();
  EXPECT_TRUE(g_out.buffers.empty());
  // Playing resumes the output even when the sound is already in a channel and is not restarted.
  play(s.value, 1, false);
  EXPECT_FALSE(audio::g_sound.paused);
  EXPECT_EQ(g_out.resumes, 1);
  audio::sound_feed();
  EXPECT_EQ(g_out.buffers.size(), 3u);
}

TEST_F(SoundEngineTest, TheKeyboardsPauseWritesSilence) {
  Held s(pcm16(Samples(10 * audio::kMixFrames, 5)));
  play(s.value);
  // Unlike sound_pause, this pause leaves the output running: the feeder still fills all buffers,
  // with zeros, and the channels do not advance.
  engine::run_loop_paused = true;
  audio::sound_feed();
  ASSERT_EQ(g_out.buffers.size(), 3u);
  for (size_t b = 0; b < 3; ++b) EXPECT_EQ(g_out.samples(b), Samples(2 * audio::kMixFrames, 0));
  EXPECT_DOUBLE_EQ(audio::g_sound.channels[0].position, 0);
  engine::run_loop_paused = false;
  g_out.drain();
  audio::sound_feed();
  EXPECT_EQ(g_out.samples(3), Samples(2 * audio::kMixFrames, 5));
}

TEST_F(SoundEngineTest, PositionOfTheCurrentSound) {
  EXPECT_DOUBLE_EQ(audio::sound_position(), 0);
  Held first(pcm16(Samples(22050, 1)));      // 1 s at 44,100 bytes a second
  Held second(pcm16(Samples(11025, 1), 2));  // 0.25 s of stereo
  play(first.value);
  audio::sound_feed();  // 3 x 4096 frames of 2 bytes
  // 24,576 bytes at 44,100 a second are about 0.557 s.
  EXPECT_DOUBLE_EQ(audio::sound_position(), 3 * 4096 * 2 / 44100.0);
  audio::sound_set_position(0.5);
  // Half a second is 22,050 bytes, as the channel's position counts bytes, not frames.
  EXPECT_DOUBLE_EQ(audio::g_sound.channels[0].position, 22050);
  audio::sound_set_position(7);  // limited to the length
  EXPECT_DOUBLE_EQ(audio::sound_position(), 1.0);
  audio::sound_set_position(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(audio::sound_position(), 0);

  // A sound started later is the current one; once it has ended, 0.
  play(second.value);
  EXPECT_DOUBLE_EQ(audio::sound_position(), 0);
  g_out.drain();
  audio::sound_feed();  // 3 x 4096 frames: the second ends, the first plays on
  EXPECT_FALSE(audio::sound_is_playing(second.value));
  EXPECT_TRUE(audio::sound_is_playing(first.value));
  // The position belongs to the current sound alone. The second has ended after 11,025 of the
  // 12,288 frames fed, and the first does not take its place although it still plays.
  EXPECT_DOUBLE_EQ(audio::sound_position(), 0);
}

TEST_F(SoundEngineTest, PositionsAreNotSetWhilePaused) {
  Held s(pcm16(Samples(22050, 1)));
  play(s.value);
  audio::sound_pause(true);
  audio::sound_set_position(0.5);
  EXPECT_DOUBLE_EQ(audio::g_sound.channels[0].position, 0);
}

TEST_F(SoundEngineTest, AFailedOpenIgnoresSoundsForThirtySixTicks) {
  g_out.refuse = true;
  Held s(pcm16({1, 2, 3}));
  play(s.value);
  EXPECT_FALSE(audio::sound_device_open());
  EXPECT_EQ(audio::g_sound.active, 0);
  EXPECT_EQ(audio::g_sound.channels[0].size, 0);
  // The failed start gives back the channel's reference but still makes this the current sound,
  // hence 2 with the test's own.
  EXPECT_EQ(s->refs, 2);  // the current sound's reference only
  g_out.refuse = false;
  for (int tick = 1; tick <= 36; ++tick) {
    play(s.value);
    EXPECT_EQ(g_out.opens, 1) << tick;
    // Each feed counts the error countdown down by one tick. The play before the 36th feed is
    // still ignored; the one after it tries to open again.
    audio::sound_feed();
  }
  play(s.value);
  EXPECT_EQ(g_out.opens, 2);
  EXPECT_TRUE(audio::sound_is_playing(s.value));
}

TEST_F(SoundEngineTest, EmptySoundsAndSoundsWithoutFramesAreIgnored) {
  play(SoundBlock::empty_block());
  Held lying(pcm16({1, 2}));
  // Without channels a frame has no size, so the sound must be turned away before the output
  // opens.
  lying->channels = 0;
  play(lying.value);
  EXPECT_EQ(g_out.opens, 0);
  EXPECT_EQ(audio::g_sound.active, 0);
}

// Zero, NaN, huge and infinite values go in as volume, balance and speed, along with negative loop
// counts. The checks ask only that the sound still plays and that the buffers written are whole.
TEST_F(SoundEngineTest, BadParametersStayDefined) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0, nan, 1e300, -1e300, INFINITY, -INFINITY};
  Held s(pcm16(counting(500)));
  for (double v : values) {
    play(s.value, INT32_MIN, true, v, v, v);
    play(s.value, -1, false, v, -v, -v);
  }
  for (int tick = 0; tick < 5; ++tick) {
    g_out.drain();
    audio::sound_feed();
  }
  EXPECT_TRUE(audio::sound_is_playing(s.value));
  for (const auto& buffer : g_out.buffers) EXPECT_EQ(buffer.size(), size_t{audio::kMixBufferBytes});
}

// ---- Mix sources ----------------------------------------------------------------

int32_t g_source_calls = 0;
int32_t g_source_buffers = 0;  // buffers the source still gives

bool fake_source(int16_t* out, int32_t frames) {
  ++g_source_calls;
  // Giving false is how a source says it has finished; the buffer is left untouched then. That
  // last call is counted as well.
  if (g_source_buffers <= 0) return false;
  --g_source_buffers;
  for (int32_t i = 0; i < 2 * frames; ++i) out[i] = 30000;
  return true;
}

TEST_F(SoundEngineTest, AMixSourceKeepsTheOutputOpenWhileItGivesSamples) {
  g_source_calls = 0;
  g_source_buffers = 2;
  audio::mix_source_set(audio::MixSource::music, fake_source);
  audio::mix_source_started();
  EXPECT_TRUE(audio::sound_device_open());
  Held s(pcm16(Samples(4096, 10000)));
  play(s.value);
  audio::sound_feed();
  // Two buffers with the source (clipped with the sound), then none.
  ASSERT_EQ(g_out.buffers.size(), 2u);
  // 30000 + 10000 = 40000 is limited to 32767 instead of wrapping to a negative sample. The sound
  // fills just one buffer, so the next holds the source alone.
  EXPECT_EQ(g_out.samples(0), Samples(2 * audio::kMixFrames, 32767));
  EXPECT_EQ(g_out.samples(1), Samples(2 * audio::kMixFrames, 30000));
  // Two calls gave samples and the third was refused. With no channel left either, no third buffer
  // is written and the source counts as stopped.
  EXPECT_EQ(g_source_calls, 3);
  EXPECT_FALSE(audio::g_sound.sources_playing);
  g_out.drain();
  audio::sound_feed();
  EXPECT_FALSE(audio::sound_device_open());
}

TEST_F(SoundEngineTest, AMixSourcePlaysOnAfterTheSoundsAreStopped) {
  // More buffers than one feed can take, so the source does not run dry during the test.
  g_source_buffers = 100;
  audio::mix_source_set(audio::MixSource::music, fake_source);
  audio::mix_source_started();
  audio::sound_stop_all();
  audio::sound_feed();
  // Stopping the sounds frees channels but does not end the source, and a single feed fills all
  // three buffers from it.
  EXPECT_TRUE(audio::sound_device_open());
  EXPECT_EQ(g_out.buffers.size(), 3u);
}

// ---- Direct mode ----------------------------------------------------------------

// A compressed sound that no decoder reads: format tag 0x1234, `data` bytes
// behind an 18-byte header.
Sound undecodable(int32_t data, uint16_t block_align = 0) {
  Sound s = audio::sound_create(18 + data);
  s->format_tag = 0x1234;
  s->channels = 1;
  s->sample_rate = 8000;
  s->bits_per_sample = 4;
  s->header_length = 18;
  // The header repeats the format tag and block size, low byte first, at offsets 0 and 12. A test
  // that changes the tag must change both the field and these bytes.
  s->data[0] = 0x34;
  s->data[1] = 0x12;
  s->data[12] = static_cast<uint8_t>(block_align);
  s->data[13] = static_cast<uint8_t>(block_align >> 8);
  return s;
}

TEST_F(SoundEngineTest, ACompressedSoundPlaysOnItsOwnInChunks) {
  Held mixed(pcm16(Samples(100, 1)));
  play(mixed.value);
  Held s(undecodable(40000));
  // A compressed sound cannot share the output with the mix, so starting it stops the sounds
  // already playing.
  play(s.value, 2);
  // Switching modes stopped the mix.
  EXPECT_EQ(g_out.closes, 1);
  EXPECT_EQ(g_out.format.format_tag, 0x1234);
  EXPECT_EQ(audio::g_sound.mode, audio::SoundMode::direct);
  EXPECT_TRUE(audio::sound_is_playing(s.value));
  EXPECT_FALSE(audio::sound_is_playing(mixed.value));
  audio::sound_feed();
  // Chunks of 16,384 bytes, the third buffer first; twice over.
  ASSERT_EQ(g_out.buffers.size(), 3u);
  EXPECT_EQ(g_out.buffers[0].size(), 16384u);
  EXPECT_EQ(g_out.buffers[1].size(), 16384u);
  // The rest of the data is 40,000 - 32,768 = 7,232 bytes. The second pass starts in a new buffer,
  // so two loops make six buffers.
  EXPECT_EQ(g_out.buffers[2].size(), 40000u - 2 * 16384);
  g_out.drain();
  audio::sound_feed();
  ASSERT_EQ(g_out.buffers.size(), 6u);
  g_out.drain();
  audio::sound_feed();
  EXPECT_FALSE(audio::sound_device_open());
  // The direct position: the bytes played at channels x rate / 2.
  play(s.value);
  // An absolute count, set before anything is fed: 8,000 bytes at 1 x 8000 / 2 = 4,000 a second
  // are 2 s.
  g_out.played = 8000;
  EXPECT_DOUBLE_EQ(audio::sound_position(), 2.0);
  // Stopping the current sound stops everything.
  audio::sound_stop(s.value);
  EXPECT_FALSE(audio::sound_device_open());
}

TEST_F(SoundEngineTest, DirectChunksAreWholeBlocks) {
  Held s(undecodable(100000, 1000));
  s->format_tag = 85;  // MPEG layer 3: blocks from the header
  s->data[0] = 85;
  s->data[1] = 0;
  play(s.value);
  EXPECT_EQ(audio::g_sound.direct.block_align, 1000);
  // The usual 16,384 bytes are rounded up to whole blocks of 1,000, which gives 17 blocks. A chunk
  // must not cut a block in two.
  EXPECT_EQ(audio::g_sound.direct.chunk, 17000);
}

TEST_F(SoundEngineTest, ACompressedSoundWithoutDataEnds) {
  Held s(undecodable(0));
  // A loop count of 0 repeats without end, but with no data there is nothing to repeat, so the
  // first feed closes the output.
  play(s.value, 0);
  audio::sound_feed();
  EXPECT_FALSE(audio::sound_device_open());
}

}  // namespace
