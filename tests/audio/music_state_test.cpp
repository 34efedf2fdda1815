/*
 * Drives the music state machine against a device whose answers are settable, and checks both
 * g_music_state and the exact order of calls the device receives. Requests such as music_start and
 * music_seek reach the device through the function table given to music_set_device, which logs
 * them in g_fake. Time passes only through music_tick, which reads the position, counts down
 * retries and acts on an end notified earlier. Looking at the log empties it, so a check covers
 * just what happened since the previous look.
 */
#include "audio/music_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace values;
using namespace audio;

namespace {

using audio::g_music_state;

// A sequencer whose answers the test sets, and which writes down what it is
// asked to do.
struct FakeSequencer {
  bool opens = true;
  bool plays = true;
  bool position_readable = true;
  int32_t length = 10000;
  int32_t position = 0;
  std::vector<std::string> calls;
};

FakeSequencer g_fake;

const audio::MusicDevice kFakeDevice = {
    [](const uint8_t*, int32_t size, bool) {
      g_fake.calls.push_back("open " + std::to_string(size));
      return g_fake.opens;
    },
    [] { return g_fake.length; },
    [](int32_t& ms) {
      // On failure ms stays untouched, so a caller that ignored the result would keep its own old
      // value.
      if (g_fake.position_readable) ms = g_fake.position;
      return g_fake.position_readable;
    },
    [](int32_t ms) {
      g_fake.calls.push_back("seek " + std::to_string(ms));
      // Moving the position here lets the next tick read back the place that was sought.
      g_fake.position = ms;
    },
    [] {
      g_fake.calls.push_back("play");
      return g_fake.plays;
    },
    [] { g_fake.calls.push_back("pause"); },
    [] { g_fake.calls.push_back("close"); },
};

uint8_t g_bytes[4] = {'M', 'T', 'h', 'd'};
// The size of 4 must match g_bytes; it shows up in the log as "open 4".
MusicBlock g_block = {core::kImageBackedRefs, 4, 0, g_bytes};

class MusicStateTest : public testing::Test {
 protected:
  void SetUp() override {
    g_fake = {};
    // The state is global and outlives a test, so a music left open by the previous one is
    // forgotten here without a close call.
    g_music_state = {};
    audio::music_set_device(&kFakeDevice);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) audio::music_tick();
  }
  // What the device was asked since the last look.
  std::vector<std::string> calls() {
    std::vector<std::string> c;
    c.swap(g_fake.calls);
    return c;
  }
  using Calls = std::vector<std::string>;
};

// The length is limited to 1 to 86,400,000 ms, which is 24 x 60 x 60 x 1000. A device that reports
// 0 or -5 gives 1, and 90,000,000 (25 hours) gives the full day.
TEST_F(MusicStateTest, PlayingOpensAndPlaysWithTheLengthKeptWithinADay) {
  const struct {
    int32_t device_length;
    int32_t length;
  } cases[] = {{10000, 10000}, {0, 1}, {-5, 1}, {90000000, 86400000}};
  for (const auto& c : cases) {
    g_fake.length = c.device_length;
    audio::music_start(&g_block, false);
    EXPECT_TRUE(g_music_state.open);
    EXPECT_EQ(g_music_state.length_ms, c.length);
    audio::music_close();
  }
  EXPECT_EQ(calls(), (Calls{"open 4", "play", "close", "open 4", "play", "close", "open 4", "play",
                            "close", "open 4", "play", "close"}));
  // Closing puts back the values of a state with nothing open: a day of length and position 0.
  EXPECT_EQ(g_music_state.length_ms, 86400000);
  EXPECT_EQ(g_music_state.position_ms, 0);
}

TEST_F(MusicStateTest, TheTickFollowsThePositionAndTheEndArrivesAtTheNextTick) {
  audio::music_start(&g_block, false);
  g_fake.position = 4321;
  ticks(1);
  EXPECT_EQ(g_music_state.position_ms, 4321);
  // A position that cannot be read leaves the last one; one beyond the end
  // is limited to it.
  g_fake.position_readable = false;
  g_fake.position = 0;
  ticks(1);
  EXPECT_EQ(g_music_state.position_ms, 4321);
  g_fake.position_readable = true;
  g_fake.position = 12000;
  ticks(1);
  EXPECT_EQ(g_music_state.position_ms, 10000);
  calls();
  // The notification only leaves a mark. The music stays open until the next tick acts on it.
  audio::music_notify_end();
  EXPECT_TRUE(g_music_state.open);
  ticks(1);
  EXPECT_FALSE(g_music_state.open);
  EXPECT_EQ(calls(), (Calls{"close"}));
}

// A loop reuses the open device: each end gives a seek to 0 and a play, with no close or open
// between rounds.
TEST_F(MusicStateTest, ALoopingMusicStartsAgainAtZeroAfterEachEnd) {
  audio::music_start(&g_block, true);
  for (int round = 0; round < 3; ++round) {
    g_fake.position = 10000;
    ticks(1);
    calls();
    audio::music_notify_end();
    ticks(1);
    EXPECT_TRUE(g_music_state.open);
    EXPECT_FALSE(g_music_state.paused);
    EXPECT_EQ(g_music_state.position_ms, 0);
    EXPECT_EQ(calls(), (Calls{"seek 0", "play"}));
  }
}

TEST_F(MusicStateTest, ASecondNotificationBeforeTheTickHandlesTheFirstAtOnce) {
  audio::music_start(&g_block, true);
  calls();
  audio::music_notify_end();
  // Only one end can be pending, so this call first carries out the earlier one and then leaves
  // its own for the tick. Two ends thus give two restarts.
  audio::music_notify_end();
  EXPECT_EQ(calls(), (Calls{"seek 0", "play"}));
  ticks(1);
  EXPECT_EQ(calls(), (Calls{"seek 0", "play"}));
  EXPECT_FALSE(g_music_state.end_flag);
}

TEST_F(MusicStateTest, ClosingDropsAnEndNotificationNotYetActedUpon) {
  audio::music_start(&g_block, false);
  audio::music_notify_end();
  // Starting over an open music closes it first. If the pending end survived that, the next tick
  // would close the new music, which does not loop.
  audio::music_start(&g_block, false);
  ticks(1);
  EXPECT_TRUE(g_music_state.open);
}

TEST_F(MusicStateTest, AMusicStandingStillAtItsEndIsEndedByTheStallCheck) {
  audio::music_start(&g_block, false);
  g_fake.position = 9985;  // within 20 ms of the end
  ticks(1);                // moved: the counter starts at 72
  ticks(72);               // 71 ... 0
  EXPECT_TRUE(g_music_state.open);
  ticks(1);  // below 0
  EXPECT_FALSE(g_music_state.open);
}

TEST_F(MusicStateTest, StandingStillBeforeTheEndOrPausedIsNoStall) {
  audio::music_start(&g_block, false);
  g_fake.position = 9979;  // 21 ms before the end
  ticks(200);
  EXPECT_TRUE(g_music_state.open);
  g_fake.position = 10000;
  audio::music_toggle_pause();
  ticks(200);
  EXPECT_TRUE(g_music_state.open);
}

// The countdown goes from 90 to 0 in 90 ticks and 0 still blocks; the 91st tick takes it below 0.
// The blocked start never reaches the device, so the log holds two opens, not three.
TEST_F(MusicStateTest, AFailedOpenIgnoresStartsFor91Ticks) {
  g_fake.opens = false;
  audio::music_start(&g_block, false);
  EXPECT_EQ(g_music_state.retry_countdown, 90);
  g_fake.opens = true;
  ticks(90);  // 0: still running
  audio::music_start(&g_block, false);
  EXPECT_FALSE(g_music_state.open);
  ticks(1);
  audio::music_start(&g_block, false);
  EXPECT_TRUE(g_music_state.open);
  EXPECT_EQ(calls(), (Calls{"open 4", "open 4", "play"}));
}

// Unlike a failed open, a failed play keeps the device open, and the retry comes at the 90th tick,
// as the countdown reaches 0, not at the 91st.
TEST_F(MusicStateTest, AFailedPlayHoldsTheMusicAndTriesAgainWhenTheCountdownRunsOut) {
  g_fake.plays = false;
  audio::music_start(&g_block, false);
  EXPECT_TRUE(g_music_state.open);
  EXPECT_TRUE(g_music_state.paused);
  EXPECT_EQ(g_music_state.retry_countdown, 90);
  g_fake.plays = true;
  calls();
  ticks(89);
  EXPECT_EQ(calls(), Calls{});
  ticks(1);
  EXPECT_EQ(calls(), (Calls{"play"}));
  EXPECT_FALSE(g_music_state.paused);
}

TEST_F(MusicStateTest, APositionSetWhileNothingIsOpenIsWhereTheNextMusicStarts) {
  audio::music_seek(5000);
  EXPECT_EQ(g_music_state.position_ms, 5000);
  audio::music_start(&g_block, false);
  EXPECT_EQ(calls(), (Calls{"open 4", "seek 5000", "play"}));
  // Beyond the new music's length: its last millisecond.
  audio::music_close();
  audio::music_seek(20000);
  audio::music_start(&g_block, false);
  EXPECT_EQ(calls(), (Calls{"close", "open 4", "seek 9999", "play"}));
  // Closing an open music puts the position back to 0.
  audio::music_start(&g_block, false);
  // No seek appears between open and play, because the close within music_start has already
  // cleared the position.
  EXPECT_EQ(calls(), (Calls{"close", "open 4", "play"}));
}

// The pause flag holds even with nothing open, so the start opens the device but leaves out the
// play until the pause is lifted.
TEST_F(MusicStateTest, AMusicLoadedWhilePausedWaitsForTheRelease) {
  audio::music_set_pause(true);
  audio::music_start(&g_block, false);
  EXPECT_EQ(calls(), (Calls{"open 4"}));
  EXPECT_TRUE(g_music_state.paused);
  audio::music_set_pause(true);  // no change
  audio::music_set_pause(false);
  EXPECT_EQ(calls(), (Calls{"play"}));
}

TEST_F(MusicStateTest, SeekingWhilePausedMovesWhilePlayingPausesMovesAndPlays) {
  audio::music_start(&g_block, false);
  calls();
  audio::music_seek(3000);
  EXPECT_EQ(calls(), (Calls{"pause", "seek 3000", "play"}));
  audio::music_toggle_pause();
  audio::music_seek(-50);
  // The "pause" comes from the toggle. The seek itself adds only "seek 0", with -50 raised to 0,
  // and does not start the music.
  EXPECT_EQ(calls(), (Calls{"pause", "seek 0"}));
  EXPECT_EQ(g_music_state.position_ms, 0);
}

TEST_F(MusicStateTest, ReleasingWithAValueClearsTheRetryCountdownOfAnOpenMusic) {
  g_fake.plays = false;
  audio::music_start(&g_block, false);
  EXPECT_EQ(g_music_state.retry_countdown, 90);
  audio::music_set_pause(true);  // same value: no toggle, but the countdown is cleared
  EXPECT_EQ(g_music_state.retry_countdown, -1);
  g_fake.plays = true;
  // With the countdown at -1 this start is accepted at once; at 90 it would have been ignored.
  audio::music_start(&g_block, true);
  EXPECT_TRUE(g_music_state.open);
  EXPECT_TRUE(g_music_state.loop);
}

TEST_F(MusicStateTest, NothingOpenHasADayOfLengthAndTogglingOnlyFlipsTheFlag) {
  EXPECT_EQ(g_music_state.length_ms, 86400000);
  audio::music_toggle_pause();
  EXPECT_TRUE(g_music_state.paused);
  // With nothing open, neither the end notification nor the ticks may reach the device.
  audio::music_notify_end();
  ticks(3);
  EXPECT_EQ(calls(), Calls{});
}

}  // namespace
