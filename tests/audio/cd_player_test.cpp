#include "audio/cd_player.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_functions.h"
#include "audio/cd_state.h"
#include "audio/sound_engine.h"
#include "engine/run_loop.h"
#include "mix_capture.h"
#include "wave_file.h"

using namespace audio;

namespace {

using audio::g_cd_state;

// A folder of ripped tracks at different rates, with a gap and a file that
// is no audio:
//   track01.wav  1 s at 22,050 Hz, stereo 16-bit: left 1000, right -1000
//   track02.wav  2 s at 11,025 Hz, mono 8-bit: 200 (18432 as 16-bit)
//   (track03 missing: 4 s of silence)
//   track04.wav  0.5 s at 44,100 Hz, stereo 16-bit: each frame its number
//   track05.wav  not audio (4 s of silence)
class CdFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlin-cd-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::vector<int32_t> t1;
    for (int i = 0; i < 22050; ++i) t1.insert(t1.end(), {1000, -1000});
    fixture::write_wave(folder_ + "/track01.wav", 22050, 2, 16, t1);
    fixture::write_wave(folder_ + "/Track02.wav", 11025, 1, 8, std::vector<int32_t>(22050, 200));
    std::vector<int32_t> t4;
    for (int i = 0; i < 22050; ++i) t4.insert(t4.end(), {i, i});
    fixture::write_wave(folder_ + "/track04.wav", 44100, 2, 16, t4);
    FILE* junk = std::fopen((folder_ + "/track05.wav").c_str(), "wb");
    std::fputs("this is no sound", junk);
    std::fclose(junk);
    std::fclose(std::fopen((folder_ + "/notes.txt").c_str(), "wb"));
    setenv("VORLIN_CD", folder_.c_str(), 1);
    audio::register_cd_hooks();
    audio::cd_player_set_backend(nullptr);
    g_cd_state = {};
  }
  void TearDown() override {
    unsetenv("VORLIN_CD");
    std::filesystem::remove_all(folder_);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) engine::run_loop_tick();
  }
  // Frame `skip` of the next mix buffer ({-1, -1}: nothing is mixed).
  std::pair<int, int> mixed(int skip = 0) {
    std::vector<int16_t> buffer = mix_.next_buffer();
    if (buffer.empty()) return {-1, -1};
    return {buffer[2 * skip], buffer[2 * skip + 1]};
  }
  // Fresh answers from the player.
  void refresh() {
    g_cd_state.status_countdown = 0;
    ASSERT_TRUE(audio::cd_refresh());
  }

  std::string folder_;
  fixture::MixCapture mix_;
};

TEST_F(CdFolderTest, TheTracksLengthsMakeTheTableOfContents) {
  refresh();
  EXPECT_EQ(g_cd_state.tracks, 5);
  EXPECT_EQ(g_cd_state.disc_start, 2000);
  // 75 + 150 + 300 + 38 (0.5 s rounded up to sectors) + 300 sectors.
  EXPECT_EQ(g_cd_state.disc_length, (75 + 150 + 300 + 38 + 300) * 1000 / 75);
  const int32_t lengths[] = {1000, 2000, 4000, 506, 4000};
  for (int32_t track = 1; track <= 5; ++track) {
    audio::cd_go_to_track(track);
    refresh();
    EXPECT_EQ(g_cd_state.current_track, track);
    EXPECT_EQ(g_cd_state.track_length, lengths[track - 1]) << track;
    EXPECT_EQ(g_cd_state.track_position, 0);
  }
}

TEST_F(CdFolderTest, EachTrackPlaysAtTheMixRateWhateverItsOwn) {
  audio::cd_play(1);
  EXPECT_TRUE(audio::sound_device_open());
  EXPECT_EQ(mixed(), std::make_pair(1000, -1000));
  audio::cd_play(2);
  EXPECT_EQ(mixed(100), std::make_pair(18432, 18432));
  audio::cd_play(3);
  EXPECT_EQ(mixed(100), std::make_pair(0, 0));
  audio::cd_play(4);
  // Every other frame of the 44,100 Hz track.
  EXPECT_EQ(mixed(1000), std::make_pair(2000, 2000));
  audio::cd_play(5);
  EXPECT_EQ(mixed(100), std::make_pair(0, 0));
}

TEST_F(CdFolderTest, PositionsFollowTheTickAndSeekingMovesTheSound) {
  audio::cd_play(1);
  ticks(10);
  refresh();
  EXPECT_TRUE(g_cd_state.playing);
  EXPECT_EQ(g_cd_state.position, 550);
  EXPECT_EQ(g_cd_state.track_position, (41 * 1000 + 37) / 75);  // whole sectors
  // 0.1 s into track 4: 8 sectors, 2,352 frames, of 2 source frames each.
  audio::cd_go_to_track(4);
  audio::cd_go_to_track_position(100);
  EXPECT_EQ(mixed(), std::make_pair(4704, 4704));
  refresh();
  EXPECT_EQ(g_cd_state.current_track, 4);
  EXPECT_EQ(g_cd_state.track_position, (8 * 1000 + 37) / 75);
  // A disc position plays from the start of the disc's first track on.
  audio::cd_go_to_position(1500);
  refresh();
  EXPECT_EQ(g_cd_state.position, 1500);
  EXPECT_EQ(g_cd_state.current_track, 2);
  EXPECT_EQ(g_cd_state.track_position, (37 * 1000 + 37) / 75);  // 262 sectors of 225
  EXPECT_EQ(mixed(), std::make_pair(18432, 18432));
}

TEST_F(CdFolderTest, PausingHoldsTheSoundAndTheTime) {
  audio::cd_play(1);
  ticks(4);
  audio::cd_toggle_pause();
  EXPECT_EQ(mixed(), std::make_pair(-1, -1));
  ticks(40);
  refresh();
  EXPECT_TRUE(g_cd_state.paused);
  EXPECT_EQ(g_cd_state.position, 220);
  audio::cd_toggle_pause();
  refresh();
  EXPECT_TRUE(g_cd_state.playing);
  EXPECT_EQ(mixed(), std::make_pair(1000, -1000));
}

TEST_F(CdFolderTest, TheEndOfTheDiscStopsItAndAnIdleDeviceKeepsPlaying) {
  audio::cd_play(4);
  // The device is let go 48 ticks after the last use; the drive plays on.
  ticks(48);
  EXPECT_FALSE(g_cd_state.device_open);
  EXPECT_EQ(mixed(), std::make_pair(0, 0));  // track 5 by now
  ticks(48);                                 // 96 ticks: 5.28 s, beyond the 4.5 s to the end
  refresh();
  EXPECT_FALSE(g_cd_state.playing);
  EXPECT_EQ(g_cd_state.position, g_cd_state.disc_length);
  EXPECT_EQ(mixed(), std::make_pair(-1, -1));
}

TEST_F(CdFolderTest, AnOpenDoorTakesTheDiscOutUntilItCloses) {
  audio::cd_play(1);
  audio::cd_set_door(true);
  EXPECT_EQ(mixed(), std::make_pair(-1, -1));
  g_cd_state.status_countdown = 0;
  EXPECT_FALSE(audio::cd_refresh());
  EXPECT_FALSE(g_cd_state.disc_read);
  // A track added meanwhile is on the disc when the door closes.
  fixture::write_wave(folder_ + "/track07.wav", 8000, 1, 16, std::vector<int32_t>(8000, 5));
  audio::cd_toggle_door();
  refresh();
  EXPECT_EQ(g_cd_state.tracks, 7);
  EXPECT_FALSE(g_cd_state.playing);
}

TEST_F(CdFolderTest, AFolderWithoutTracksIsADriveWithoutADisc) {
  std::filesystem::remove(folder_ + "/track01.wav");
  std::filesystem::remove(folder_ + "/Track02.wav");
  std::filesystem::remove(folder_ + "/track04.wav");
  std::filesystem::remove(folder_ + "/track05.wav");
  audio::cd_player_set_backend(nullptr);
  EXPECT_FALSE(audio::cd_refresh());
  EXPECT_TRUE(g_cd_state.device_open);
  audio::cd_play(1);
  EXPECT_EQ(mixed(), std::make_pair(-1, -1));
}

TEST(CdWithoutDrive, NoCdMakesOpeningFailWithOneLine) {
  setenv("VORLIN_CD", "/nonexistent/vorlin-cd", 1);
  audio::register_cd_hooks();
  audio::cd_player_set_backend(nullptr);
  g_cd_state = {};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(audio::cd_refresh());
  std::string said = testing::internal::GetCapturedStderr();
  unsetenv("VORLIN_CD");
  EXPECT_EQ(g_cd_state.open_retry, 54);
  EXPECT_EQ(said, "vorlin: /nonexistent/vorlin-cd is no CD drive that opens; there is no CD\n");
}

}  // namespace
