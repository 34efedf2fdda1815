#include "platform/synthesiser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/midi_builder.h"
#include "audio/midi_file.h"
#include "core/memory.h"

namespace {

using fixture::Bytes;
using fixture::TrackEvents;

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The loudest sample of `seconds` rendered.
int peak(const platform::SynthBackend& synth, double seconds) {
  std::vector<int16_t> buffer(2 * 1024);
  int loudest = 0;
  for (int32_t left = static_cast<int32_t>(seconds * platform::kSynthRate); left > 0;
       left -= 1024) {
    int32_t frames = left < 1024 ? left : 1024;
    if (!synth.render(buffer.data(), frames)) return -1;
    for (int32_t i = 0; i < 2 * frames; ++i) loudest = std::max(loudest, std::abs(int(buffer[i])));
  }
  return loudest;
}

TEST(Synthesiser, PlaysNotesWhereTheFileHasThemAndSilenceAfterwards) {
  if (access(kSoundFont, R_OK) != 0) GTEST_SKIP() << "no " << kSoundFont;
  const platform::SynthBackend& synth = platform::synth_choose(kSoundFont);
  ASSERT_STREQ(synth.name, "fluidsynth");
  // A chord for half a second at 96 ticks a quarter (500 ms), then 1.5 s of
  // nothing.
  Bytes file = fixture::midi_file(96, {TrackEvents()
                                           .note_on(0, 60)
                                           .note_on(0, 64)
                                           .note_on(0, 67)
                                           .note_off(96, 60)
                                           .note_off(0, 64)
                                           .note_off(0, 67)
                                           .end(288)});
  synth.load(file.data(), static_cast<int64_t>(file.size()));
  synth.play();
  int during = peak(synth, 0.5);
  peak(synth, 0.7);  // the notes ring out
  int after = peak(synth, 0.5);
  EXPECT_GT(during, 2000);
  EXPECT_LT(after, 40);
  // Again from the start, then from after the chord.
  synth.seek(0);
  synth.play();
  EXPECT_GT(peak(synth, 0.2), 2000);
  synth.seek(0);
  synth.play();
  EXPECT_GT(peak(synth, 0.2), 2000);
  // Held: the chord dies away and nothing new sounds.
  synth.stop();
  peak(synth, 0.7);
  EXPECT_LT(peak(synth, 1.0), 40);
  // From after the chord: nothing rings on from before the move.
  synth.seek(0);
  synth.play();
  peak(synth, 0.2);
  synth.stop();
  synth.seek(100);
  synth.play();
  EXPECT_LT(peak(synth, 0.01), 200);  // the last of the old voices
  EXPECT_LT(peak(synth, 0.3), 40);
  synth.unload();
}

TEST(Synthesiser, PlaysTheCleanCopyOfAFileItWouldRefuse) {
  if (access(kSoundFont, R_OK) != 0) GTEST_SKIP() << "no " << kSoundFont;
  const platform::SynthBackend& synth = platform::synth_choose(kSoundFont);
  // A header of 8 bytes and a track cut off in its last note: FluidSynth
  // reads neither.
  Bytes file = fixture::chunk("MThd", {0, 0, 0, 1, 0, 96, 0, 0});
  Bytes track = fixture::chunk("MTrk", TrackEvents().note_on(0, 60).note_off(96, 60).bytes);
  file.insert(file.end(), track.begin(), track.end() - 2);
  uint8_t* copy;
  int64_t size;
  ASSERT_TRUE(
      audio::midi_playable_copy(file.data(), static_cast<int64_t>(file.size()), copy, size));
  synth.load(copy, size);
  core::mem_free(copy);
  synth.play();
  EXPECT_GT(peak(synth, 0.3), 500);
  synth.unload();
}

TEST(Synthesiser, AFileThatIsNoSoundFontGivesTheSilentOneWithOneLine) {
  char path[] = "/tmp/vorlin-not-a-soundfont-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "RIFF....sfbk", 12), 12);
  close(fd);
  testing::internal::CaptureStderr();
  const platform::SynthBackend& synth = platform::synth_choose(path);
  std::string said = testing::internal::GetCapturedStderr();
  unlink(path);
  EXPECT_STREQ(synth.name, "silent");
  EXPECT_EQ(said, "vorlin: " + std::string(path) +
                      " is not a SoundFont that loads; music plays silently\n");
  int16_t out[4] = {7, 7, 7, 7};
  EXPECT_FALSE(synth.render(out, 2));
  EXPECT_EQ(out[3], 7);
}

}  // namespace
