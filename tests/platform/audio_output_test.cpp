#include "platform/audio_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The null output plays at the nominal pace of the tick: 55 ms of the
// open format, 4,851 bytes of the mix, as far as bytes are queued.
TEST(NullAudioOutput, PlaysFiftyFiveMillisecondsATick) {
  const platform::AudioOutputBackend& out = platform::audio_output_null();
  ASSERT_TRUE(out.open(platform::kMixFormat));
  const std::vector<uint8_t> buffer(16384);
  ASSERT_TRUE(out.write(buffer.data(), 16384));
  EXPECT_EQ(out.played(), 0);
  for (int64_t tick = 1; tick <= 3; ++tick) {
    out.tick();
    EXPECT_EQ(out.played(), 4851 * tick);
  }
  out.tick();  // runs dry: the rest of the tick is lost
  EXPECT_EQ(out.played(), 16384);
  out.tick();
  ASSERT_TRUE(out.write(buffer.data(), 16384));
  out.tick();
  EXPECT_EQ(out.played(), 16384 + 4851);
  out.pause();
  out.tick();
  EXPECT_EQ(out.played(), 16384 + 4851);
  out.resume();
  out.reset();
  EXPECT_EQ(out.played(), 2 * 16384);
  out.close();
}

TEST(NullAudioOutput, KeepsTheFractionsOfAByte) {
  // 8,000 bytes a second: 440 a tick exactly; 11,025: 606.375 a tick.
  const platform::AudioOutputBackend& out = platform::audio_output_null();
  ASSERT_TRUE(out.open({17, 1, 22050, 11025, 512, 4}));
  const std::vector<uint8_t> buffer(100000);
  out.write(buffer.data(), 100000);
  for (int tick = 0; tick < 8; ++tick) out.tick();
  EXPECT_EQ(out.played(), 4851);
  out.close();
}

TEST(AudioOutput, CompressedFormatsGoToTheNullOutput) {
  EXPECT_EQ(platform::audio_output_open({85, 2, 44100, 16000, 1, 0}),
            &platform::audio_output_null());
}

}  // namespace

namespace {

// The sound card back-end over SDL's dummy driver, which consumes what is
// queued at the pace of a real device: what a reset drops counts as played.
TEST(SdlAudioOutput, QueuesAndResets) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const platform::AudioOutputBackend& out = *platform::audio_output_sdl();
  ASSERT_TRUE(out.open(platform::kMixFormat));
  const std::vector<uint8_t> buffer(16384);
  ASSERT_TRUE(out.write(buffer.data(), 16384));
  ASSERT_TRUE(out.write(buffer.data(), 16384));
  EXPECT_GE(out.played(), 0);
  EXPECT_LE(out.played(), 32768);
  out.pause();
  out.reset();
  EXPECT_EQ(out.played(), 32768);
  out.resume();
  out.close();
  // Compressed formats are not for the sound card.
  EXPECT_FALSE(out.open({85, 2, 44100, 16000, 1, 0}));
}

}  // namespace
