// Music and CD audio as a user hears them with --audio-out: programs run
// headless, with what they print and the samples of the WAV file compared
// with what their music and their tracks hold.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/temp_dir.h"
#include "wave_file.h"

namespace {

using Samples = std::vector<int16_t>;

const std::string kBuild = std::string(VORLIN_BINARY_DIR) + "/tools/vorlin-build";
const std::string kRun = std::string(VORLIN_BINARY_DIR) + "/src/vorlin";

constexpr size_t kWavHeader = 44;
constexpr int32_t kRate = 22050;

class MusicCdAudioOut : public ::testing::Test {
 protected:
  // Builds the program and runs it headless into out.wav with the
  // environment given; what it printed, or "failed".
  std::string run(const std::string& source, const std::string& environment = "") {
    const std::string program = dir_.file("program.vsrc", source);
    const std::string image = dir_.at("program.vor");
    if (std::system((kBuild + " " + program + " -o " + image).c_str()) != 0) return "failed";
    const std::string command = environment + " QT_QPA_PLATFORM=offscreen " + kRun +
                                " --headless --audio-out " + dir_.at("out.wav") + " " + image;
    FILE* pipe = popen(command.c_str(), "r");
    std::string printed;
    char chunk[256];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) printed.append(chunk, n);
    int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? printed : "failed";
  }

  Samples samples() const {
    const std::string bytes = test_support::TempDir::read(dir_.at("out.wav"));
    Samples s(bytes.size() > kWavHeader ? (bytes.size() - kWavHeader) / 2 : 0);
    if (!s.empty()) std::memcpy(s.data(), bytes.data() + kWavHeader, s.size() * 2);
    return s;
  }

  test_support::TempDir dir_;
};

// The loudest sample from `from` to `to` seconds (to the end of the file at
// most).
int peak(const Samples& s, double from, double to) {
  size_t begin = std::min(s.size(), size_t(from * kRate) * 2);
  size_t end = std::min(s.size(), size_t(to * kRate) * 2);
  int loudest = 0;
  for (size_t i = begin; i < end; ++i) loudest = std::max(loudest, std::abs(int(s[i])));
  return loudest;
}

bool have_soundfont() {
  for (const char* path :
       {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2"})
    if (access(path, R_OK) == 0) return true;
  return false;
}

// A music of 1 s at 96 ticks a quarter (500 ms): middle C from 0 to 500 ms,
// the end of the track at 1 s. The program prints the position after 9
// ticks, and whether a music is open 18 ticks later (the sequencer reaches
// the end at tick 19, which tick 20 acts upon).
std::string one_note_program(const char* command) {
  return std::string(R"(music
  tune: data
    4d546864000000060000000100604d54726b0000000c00903c6460803c0060ff2f00
global
  function main
  music tune = @tune
function main
  body
    console
    )") + command +
         R"(
      music tune
    wait 0.5
    console_out
      text_add
        text_format
          music_position
        " of "
        text_format
          music_length
        "\n"
    wait 1
    if
      if_cond
        music_test
      then
        console_out "open\n"
      else
        console_out "closed\n"
    wait 1.2
)";
}

TEST_F(MusicCdAudioOut, AMusicSoundsWhileItsNotePlaysAndFallsSilentAfterItsEnd) {
  if (!have_soundfont()) GTEST_SKIP() << "no General MIDI SoundFont in /usr/share/sounds/sf2";
  ASSERT_EQ(run(one_note_program("music_play")), "0.495 of 1\nclosed\n");
  const Samples s = samples();
  // The mix is made ahead of the clock: the file holds the music up to where
  // the mix had come when the music closed, at tick 20.
  ASSERT_GE(s.size(), size_t(2 * 1.2 * kRate));
  for (double at = 0; at < 0.45; at += 0.05) EXPECT_GT(peak(s, at, at + 0.05), 500) << at;
  EXPECT_LT(peak(s, 1.2, 100), 16);
}

TEST_F(MusicCdAudioOut, ALoopingMusicPlaysItsNoteAgainEverySecondWithoutAGap) {
  if (!have_soundfont()) GTEST_SKIP() << "no General MIDI SoundFont in /usr/share/sounds/sf2";
  ASSERT_EQ(run(one_note_program("music_loop")), "0.495 of 1\nopen\n");
  const Samples s = samples();
  ASSERT_GE(s.size(), size_t(2 * 3.0 * kRate));
  for (double round : {0.0, 1.0, 2.0}) {
    EXPECT_GT(peak(s, round, round + 0.05), 1000) << round;
    EXPECT_GT(peak(s, round + 0.4, round + 0.45), 500) << round;
    EXPECT_LT(peak(s, round + 0.9, round + 1.0), 50) << round;
  }
  // The same file on every run.
  const std::string first = test_support::TempDir::read(dir_.at("out.wav"));
  ASSERT_EQ(run(one_note_program("music_loop")), "0.495 of 1\nopen\n");
  EXPECT_EQ(test_support::TempDir::read(dir_.at("out.wav")), first);
}

TEST_F(MusicCdAudioOut, CdTracksPlayFromTheFolderSampleForSampleFromWhereTheProgramMoved) {
  // Two tracks of 39 sectors (0.52 s): (1000, -1000) at 22,050 Hz stereo,
  // then 200 at 11,025 Hz mono 8-bit (18,432 as 16-bit). The program plays
  // track 1 and moves 0.25 s into the disc at once: 5,512 frames into it.
  dir_.make("cd");
  std::vector<int32_t> first;
  for (int i = 0; i < 11466; ++i) first.insert(first.end(), {1000, -1000});
  fixture::write_wave(dir_.at("cd/track01.wav"), 22050, 2, 16, first);
  fixture::write_wave(dir_.at("cd/track02.wav"), 11025, 1, 8, std::vector<int32_t>(5733, 200));
  const std::string printed = run(R"(global
  function main
function main
  body
    console
    cd_play 1
    cd_position 0.25
    wait 0.5
    console_out
      text_add
        text_format
          cd_position
        " track "
        text_format
          cd_track
        " at "
        text_format
          cd_track_position
        " of "
        text_format
          cd_length
        "\n"
    wait 1
    if
      if_cond
        cd_playing
      then
        console_out "playing\n"
      else
        console_out "stopped\n"
)",
                                  "VORLIN_CD=" + dir_.at("cd"));
  // 9 ticks, 495 ms, on from 0.25 s: 16 sectors into track 2.
  EXPECT_EQ(printed, "0.745 track 2 at 0.213 of 1.04\nstopped\n");
  const Samples s = samples();
  const size_t rest_of_first = 11466 - 5512;
  const size_t played = rest_of_first + 11466;
  ASSERT_GE(s.size(), 2 * played);
  for (size_t j = 0; j < s.size() / 2; ++j) {
    int16_t left = j < rest_of_first ? 1000 : j < played ? 18432 : 0;
    int16_t right = j < rest_of_first ? -1000 : left;
    ASSERT_EQ(s[2 * j], left) << j;
    ASSERT_EQ(s[2 * j + 1], right) << j;
  }
}

}  // namespace
