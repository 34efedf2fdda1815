/*
 * Tests the cached CD state and the commands built on it against a fake drive, with no hardware
 * and no real clock. A test sets the drive's answers in g_drive, calls a function or lets ticks
 * pass, then compares g_cd_state and the log of device calls. Answers are kept between refreshes,
 * so a test that changes the drive sets status_countdown to 0, or lets it run out, before a
 * refresh that has to see the change. Both globals are reset before each test.
 */
#include "audio/cd_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace audio;

namespace {

using audio::CdMode;
using audio::g_cd_state;

// A drive whose answers the test sets, and which writes down what it is
// asked: "open", "mode", "play 3:0:1:38", "seek 5000 ms" ...
struct FakeDrive {
  bool opens = true;
  CdMode mode = CdMode::stopped;
  // Equal to start_ms, so by default the drive stands at position 0 of the disc.
  int32_t position_ms = 2000;
  uint32_t tmsf = audio::cd_tmsf(1, 0, 0, 0);
  int32_t start_ms = 2000;
  int32_t length_ms = 2400000;
  int32_t tracks = 12;
  int32_t track_length_ms = 200000;
  std::vector<std::string> calls;
};

FakeDrive g_drive;

// Unpacks the time with the accessors under test into track:minutes:seconds:frames, so a log entry
// reads "play 3:0:1:38".
std::string tmsf_text(uint32_t t) {
  return std::to_string(audio::cd_tmsf_track(t)) + ":" + std::to_string(audio::cd_tmsf_minutes(t)) +
         ":" + std::to_string(audio::cd_tmsf_seconds(t)) + ":" +
         std::to_string(audio::cd_tmsf_frames(t));
}

void note(std::string call) { g_drive.calls.push_back(std::move(call)); }

// The entries are matched by position, so their order must follow the members of CdDevice. The
// lambdas capture nothing and reach their answers through g_drive. The queries for position,
// start, disc length and track count leave no note, so a test that compares the whole log does not
// see them.
const audio::CdDevice kFakeDrive = {
    [] {
      note("open");
      return g_drive.opens;
    },
    [] { note("close"); },
    [] {
      note("mode");
      return g_drive.mode;
    },
    [](int32_t& ms) {
      ms = g_drive.position_ms;
      return true;
    },
    [](uint32_t& tmsf) {
      tmsf = g_drive.tmsf;
      return true;
    },
    [](int32_t& ms) {
      ms = g_drive.start_ms;
      return true;
    },
    [](int32_t& ms) {
      ms = g_drive.length_ms;
      return true;
    },
    [](int32_t& n) {
      n = g_drive.tracks;
      return true;
    },
    [](int32_t track, int32_t& ms) {
      note("length of " + std::to_string(track));
      ms = g_drive.track_length_ms;
      return true;
    },
    [](int32_t ms) { note("play " + std::to_string(ms) + " ms"); },
    [](uint32_t tmsf) { note("play " + tmsf_text(tmsf)); },
    [](int32_t ms) { note("seek " + std::to_string(ms) + " ms"); },
    [](uint32_t tmsf) { note("seek " + tmsf_text(tmsf)); },
    [] { note("resume"); },
    [] { note("pause"); },
    [] { note("stop"); },
    [](bool open) { note(open ? "door open" : "door closed"); },
};

class CdStateTest : public testing::Test {
 protected:
  // A blank state counts the device as closed, so the first use in a test logs "open".
  void SetUp() override {
    g_drive = {};
    g_cd_state = {};
    audio::cd_set_device(&kFakeDrive);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) audio::cd_tick();
  }
  // The device calls since the last look, without the queries.
  std::vector<std::string> calls() {
    std::vector<std::string> c;
    for (std::string& s : g_drive.calls)
      if (s != "mode" && s.rfind("length of", 0) != 0) c.push_back(s);
    // Looking empties the log, so a bare calls() drops what the preparation has logged.
    g_drive.calls.clear();
    return c;
  }
  using Calls = std::vector<std::string>;
};

TEST_F(CdStateTest, TheFirstRefreshReadsTheDiscAndTheTrackWithItsLength) {
  g_drive.start_ms = 2500;
  g_drive.position_ms = 65000;
  g_drive.tmsf = audio::cd_tmsf(3, 1, 2, 37);  // 1:02 and 37 frames
  g_drive.mode = CdMode::playing;
  ASSERT_TRUE(audio::cd_refresh());
  EXPECT_TRUE(g_cd_state.disc_read);
  EXPECT_EQ(g_cd_state.disc_start, 2500);
  // Asked before the start was known, the position is corrected by it.
  EXPECT_EQ(g_cd_state.position, 65000 - 2500);
  EXPECT_EQ(g_cd_state.disc_length, 2400000);
  EXPECT_EQ(g_cd_state.tracks, 12);
  EXPECT_EQ(g_cd_state.current_track, 3);
  EXPECT_EQ(g_cd_state.track_length, 200000);
  // 1:02 is 62,000 ms; adding half of 75 before dividing rounds the 37 frames to the nearest
  // millisecond, 493, which makes 62,493.
  EXPECT_EQ(g_cd_state.track_position, 62000 + (37 * 1000 + 37) / 75);
  EXPECT_TRUE(g_cd_state.playing);
  EXPECT_FALSE(g_cd_state.paused);
  EXPECT_EQ(g_drive.calls, (Calls{"open", "mode", "length of 3"}));
}

TEST_F(CdStateTest, AnswersAreKeptFor18TicksAndMovedOnWhilePlaying) {
  g_drive.mode = CdMode::playing;
  g_drive.position_ms = 12000;
  g_drive.tmsf = audio::cd_tmsf(1, 0, 10, 0);
  ASSERT_TRUE(audio::cd_refresh());
  g_drive.calls.clear();
  // The refresh set the countdown to 18. The position starts at 12,000 - 2,000 = 10,000 ms and
  // gains 55 ms a tick, so it reaches 10,880.
  ticks(16);  // countdown 2: still moving on
  EXPECT_EQ(g_cd_state.position, 10000 + 16 * 55);
  EXPECT_EQ(g_cd_state.track_position, 10000 + 16 * 55);
  ticks(1);  // countdown 1: no longer
  EXPECT_EQ(g_cd_state.position, 10000 + 16 * 55);
  EXPECT_TRUE(audio::cd_refresh());
  EXPECT_EQ(g_drive.calls, Calls{});
  ticks(1);  // countdown 0: the next use asks the drive
  g_drive.position_ms = 13000;
  EXPECT_TRUE(audio::cd_refresh());
  EXPECT_EQ(g_cd_state.position, 11000);
  // The device is still open and the track is still 1, so neither an open nor a track length is
  // asked for.
  EXPECT_EQ(g_drive.calls, (Calls{"mode"}));
}

TEST_F(CdStateTest, MovingOnStopsAtTheLengths) {
  g_drive.mode = CdMode::playing;
  g_drive.length_ms = 60000;
  g_drive.track_length_ms = 30000;
  // The disc is 50 ms from its end, and the track, at 29 s and 74 frames, 13 ms from its own. Five
  // ticks would add 275 ms to both.
  g_drive.position_ms = 2000 + 59950;
  g_drive.tmsf = audio::cd_tmsf(1, 0, 29, 74);
  ASSERT_TRUE(audio::cd_refresh());
  ticks(5);
  EXPECT_EQ(g_cd_state.position, 60000);
  EXPECT_EQ(g_cd_state.track_position, 30000);
}

TEST_F(CdStateTest, AnIdleDeviceIsClosed48TicksAfterTheLastRefresh) {
  ASSERT_TRUE(audio::cd_refresh());
  ticks(47);
  EXPECT_TRUE(g_cd_state.device_open);
  calls();
  ticks(1);
  EXPECT_FALSE(g_cd_state.device_open);
  EXPECT_FALSE(g_cd_state.disc_read);
  EXPECT_EQ(calls(), (Calls{"close"}));
  // A closed device is not closed a second time, however long it stays idle.
  ticks(500);
  EXPECT_EQ(calls(), Calls{});
  // The next use opens it again and reads the disc anew.
  g_drive.tracks = 5;
  ASSERT_TRUE(audio::cd_refresh());
  EXPECT_EQ(calls(), (Calls{"open"}));
  EXPECT_EQ(g_cd_state.tracks, 5);
}

TEST_F(CdStateTest, WithoutADriveNothingIsTriedFor54Ticks) {
  g_drive.opens = false;
  EXPECT_FALSE(audio::cd_refresh());
  EXPECT_EQ(g_cd_state.open_retry, 54);
  // Playing during the wait does not reach the drive either: the log below holds one open for two
  // refreshes and this call.
  audio::cd_play(1);
  ticks(53);
  EXPECT_FALSE(audio::cd_refresh());
  EXPECT_EQ(calls(), (Calls{"open"}));
  ticks(1);
  g_drive.opens = true;
  EXPECT_TRUE(audio::cd_refresh());
  EXPECT_EQ(calls(), (Calls{"open"}));
}

TEST_F(CdStateTest, NoDiscOrAnOpenDoorFailsAndLeavesTheDefaults) {
  ASSERT_TRUE(audio::cd_refresh());
  ticks(18);
  // 7,000 ms into the disc, so the position of 0 expected below cannot be the drive's answer.
  g_drive.position_ms = 9000;
  for (CdMode mode : {CdMode::not_ready, CdMode::door_open}) {
    g_cd_state.status_countdown = 0;
    g_drive.mode = mode;
    EXPECT_FALSE(audio::cd_refresh());
    EXPECT_FALSE(g_cd_state.disc_read);
    EXPECT_EQ(g_cd_state.tracks, 1);
    EXPECT_EQ(g_cd_state.disc_length, 3600000);
    EXPECT_EQ(g_cd_state.disc_start, 2000);
    EXPECT_EQ(g_cd_state.track_length, 3600000);
    EXPECT_EQ(g_cd_state.position, 0);
  }
}

TEST_F(CdStateTest, AStoppedDriveBeyond800MsCountsAsPaused) {
  // Positions are the drive's own, with the disc starting at 2,000: 2,800 is exactly 800 ms in and
  // still stopped, 2,801 is the first that counts as paused.
  const struct {
    CdMode mode;
    int32_t position;
    bool playing;
    bool paused;
  } cases[] = {
      {CdMode::stopped, 2800, false, false},
      {CdMode::stopped, 2801, false, true},
      {CdMode::paused, 2000, false, true},
      {CdMode::playing, 90000, true, false},
  };
  for (const auto& c : cases) {
    g_cd_state.status_countdown = 0;
    g_drive.mode = c.mode;
    g_drive.position_ms = c.position;
    ASSERT_TRUE(audio::cd_refresh());
    EXPECT_EQ(g_cd_state.playing, c.playing) << c.position;
    EXPECT_EQ(g_cd_state.paused, c.paused) << c.position;
  }
  // So pausing resumes it.
  calls();
  // The last case left the drive playing at 90,000, so this pauses. Stopped at that place it
  // counts as paused and is resumed; at 2,100, only 100 ms in, it is neither playing nor paused
  // and nothing is sent.
  audio::cd_toggle_pause();
  EXPECT_EQ(calls(), (Calls{"pause"}));
  g_drive.mode = CdMode::stopped;
  audio::cd_toggle_pause();
  EXPECT_EQ(calls(), (Calls{"resume"}));
  g_drive.position_ms = 2100;
  audio::cd_toggle_pause();
  EXPECT_EQ(calls(), Calls{});
}

TEST_F(CdStateTest, TrackNumbersWrapAroundTheDisc) {
  // With 12 tracks, numbers that differ by 12 are the same track: 0 is 12 and -1 is 11. INT32_MIN
  // is -178,956,971 x 12 + 4, so track 4; it is here because subtracting 1 from it would overflow
  // 32 bits.
  const struct {
    int32_t asked;
    const char* played;
  } cases[] = {{0, "play 12:0:0:0"},       {13, "play 1:0:0:0"}, {-1, "play 11:0:0:0"},
               {25, "play 1:0:0:0"},       {5, "play 5:0:0:0"},  {-12, "play 12:0:0:0"},
               {INT32_MIN, "play 4:0:0:0"}};
  for (const auto& c : cases) {
    audio::cd_play(c.asked);
    EXPECT_EQ(calls(), (Calls{"open", c.played})) << c.asked;
    // Forgets the open device, so the next case logs "open" again.
    g_cd_state = {};
  }
}

TEST_F(CdStateTest, GoingToATrackSeeksUnlessPlaying) {
  audio::cd_go_to_track(3);
  EXPECT_EQ(calls(), (Calls{"open", "seek 3:0:0:0"}));
  g_drive.mode = CdMode::playing;
  audio::cd_go_to_track(4);
  EXPECT_EQ(calls(), (Calls{"play 4:0:0:0"}));
}

TEST_F(CdStateTest, TrackPositionsBecomeTrackMinuteSecondFrame) {
  // Frames round to the nearest 75th of a second, up to a 75th frame; the
  // time is limited to the 200 s of the track.
  const struct {
    // 1,500 ms leaves 500 ms, or 37.5 frames, rounded to 38. 61,999 leaves 74.9 frames, which
    // become 75 without a carry into the next second. 999,999 ends at 3:19:75 and not 3:20:0, so
    // the limit lies just below the track's length.
    int32_t ms;
    const char* target;
  } cases[] = {
      {1500, "seek 1:0:1:38"},  {0, "seek 1:0:0:0"},      {-30, "seek 1:0:0:0"},
      {61999, "seek 1:1:1:75"}, {125013, "seek 1:2:5:1"}, {999999, "seek 1:3:19:75"},
  };
  ASSERT_TRUE(audio::cd_refresh());
  calls();
  for (const auto& c : cases) {
    audio::cd_go_to_track_position(c.ms);
    EXPECT_EQ(calls(), (Calls{c.target})) << c.ms;
  }
}

TEST_F(CdStateTest, DiscPositionsCountFromTheDiscStartAndWrapAroundItsLength) {
  g_drive.start_ms = 2000;
  g_drive.length_ms = 60000;
  // The target is the disc start plus the position modulo the length: 61,000 becomes 1,000 and
  // seeks to 3,000; -1,000 becomes 59,000 and seeks to 61,000.
  const struct {
    int32_t ms;
    const char* target;
  } cases[] = {{0, "seek 2000 ms"},
               {1500, "seek 3500 ms"},
               {60000, "seek 2000 ms"},
               {61000, "seek 3000 ms"},
               {-1000, "seek 61000 ms"}};
  ASSERT_TRUE(audio::cd_refresh());
  calls();
  for (const auto& c : cases) {
    audio::cd_go_to_position(c.ms);
    EXPECT_EQ(calls(), (Calls{c.target})) << c.ms;
  }
  g_drive.mode = CdMode::playing;
  audio::cd_go_to_position(1000);
  EXPECT_EQ(calls(), (Calls{"play 3000 ms"}));
}

TEST_F(CdStateTest, StoppingGoesBackToTheDiscStartOnlyWhenSomethingPlays) {
  g_drive.start_ms = 2500;
  ASSERT_TRUE(audio::cd_refresh());
  calls();
  audio::cd_stop();
  EXPECT_EQ(calls(), Calls{});
  g_drive.mode = CdMode::playing;
  audio::cd_stop();
  EXPECT_EQ(calls(), (Calls{"stop", "seek 2500 ms"}));
  // At 0 the next use asks the drive again, so the answers from before the stop are not kept.
  EXPECT_EQ(g_cd_state.status_countdown, 0);
}

TEST_F(CdStateTest, TheNextTrackReportedEarlyIsStillTheCurrentOne) {
  // Near the end of track 3, the drive names track 4 but counts on in 3.
  g_drive.mode = CdMode::playing;
  g_drive.tmsf = audio::cd_tmsf(3, 3, 10, 0);  // 190 s into track 3 of 200 s
  ASSERT_TRUE(audio::cd_refresh());
  g_cd_state.status_countdown = 0;
  // 3:12 is 192 s, which follows on from the 190 s just read in track 3 and is far too late for a
  // track that has only begun.
  g_drive.tmsf = audio::cd_tmsf(4, 3, 12, 0);
  ASSERT_TRUE(audio::cd_refresh());
  EXPECT_EQ(g_cd_state.current_track, 3);
  EXPECT_EQ(g_cd_state.track_position, 192000);
  // Early in the next track it is believed.
  g_cd_state.status_countdown = 0;
  g_drive.tmsf = audio::cd_tmsf(4, 0, 3, 0);
  ASSERT_TRUE(audio::cd_refresh());
  EXPECT_EQ(g_cd_state.current_track, 4);
  // Out-of-range tracks count as track 1.
  g_cd_state.status_countdown = 0;
  g_drive.tmsf = audio::cd_tmsf(40, 0, 3, 0);
  ASSERT_TRUE(audio::cd_refresh());
  EXPECT_EQ(g_cd_state.current_track, 1);
}

TEST_F(CdStateTest, TheDoorOpensAfterAReadDiscAndClosesOtherwise) {
  audio::cd_toggle_door();
  EXPECT_EQ(calls(), (Calls{"open", "door open"}));
  // With the door open the refresh fails and no disc counts as read, so the toggle closes the
  // door.
  g_drive.mode = CdMode::door_open;
  g_cd_state.status_countdown = 0;
  audio::cd_toggle_door();
  EXPECT_EQ(calls(), (Calls{"door closed"}));
  // Unlike the toggle, this sends the state asked for, even though the drive already reports an
  // open door.
  audio::cd_set_door(true);
  EXPECT_EQ(calls(), (Calls{"door open"}));
}

TEST_F(CdStateTest, SettingThePauseTogglesOnlyAChange) {
  g_drive.mode = CdMode::playing;
  // The drive is playing and so not paused: the state is read, which opens the device, but no
  // command follows.
  audio::cd_set_pause(false);
  EXPECT_EQ(calls(), (Calls{"open"}));
  audio::cd_set_pause(true);
  EXPECT_EQ(calls(), (Calls{"pause"}));
}

}  // namespace
