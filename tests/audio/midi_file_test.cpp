/*
 * Checks how MIDI bytes become a timing, with its end tick, length and tempo map, and how they
 * become a playable copy. Each test builds a file with the fixture builder and reads it through
 * Timing, which pairs the read with its release, or through playable, which hands the copy back as
 * a byte vector. Where the form of a copy is not fixed, the copy and its source are both read and
 * their timings compared.
 */
#include "audio/midi_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"
#include "midi_builder.h"

using namespace audio;

namespace {

using fixture::Bytes;
using fixture::TrackEvents;

// Releases t on destruction, also after a failed read, so a test can look at t either way. t
// stands before read because members are initialized in the order of declaration, and the read
// writes into t.
struct Timing {
  audio::MidiTiming t;
  bool read;
  explicit Timing(const Bytes& file)
      : read(audio::midi_timing_read(file.data(), static_cast<int64_t>(file.size()), t)) {}
  ~Timing() { audio::midi_timing_release(t); }
};

Bytes playable(const Bytes& file) {
  uint8_t* copy;
  int64_t size;
  EXPECT_TRUE(
      audio::midi_playable_copy(file.data(), static_cast<int64_t>(file.size()), copy, size));
  Bytes out(copy, copy + size);
  core::mem_free(copy);
  return out;
}

// 96 ticks a quarter at the default 120 beats a minute: 500 ms a quarter.
TEST(MidiTiming, TicksBecomeMillisecondsThroughTheTempoMapOfEveryTrack) {
  // The tempo halves the quarter at tick 192 in the second track.
  Bytes file = fixture::midi_file(96, {TrackEvents().note_on(0, 60).note_off(384, 60).end(0),
                                       TrackEvents().tempo(192, 250000).end(0)});
  Timing timing(file);
  ASSERT_TRUE(timing.read);
  EXPECT_EQ(timing.t.end_tick, 384);
  // Ticks 0 to 192 take 500 / 96 ms each, 1000 ms together; the 192 after the change take 250 / 96
  // ms each, another 500. The tempo stands in the second track but times the notes of the first.
  EXPECT_DOUBLE_EQ(timing.t.length_ms, 1000.0 + 500.0);
  EXPECT_DOUBLE_EQ(audio::midi_ms_at_tick(timing.t, 96), 500.0);
  EXPECT_DOUBLE_EQ(audio::midi_ms_at_tick(timing.t, 288), 1250.0);
  EXPECT_EQ(audio::midi_tick_at_ms(timing.t, 500.0), 96);
  EXPECT_EQ(audio::midi_tick_at_ms(timing.t, 1250.0), 288);
  // The first tick at or after a time between two ticks.
  EXPECT_EQ(audio::midi_tick_at_ms(timing.t, 1001.0), 193);
  EXPECT_EQ(audio::midi_tick_at_ms(timing.t, 0.0), 0);
}

TEST(MidiTiming, TheLengthEndsAtTheLastEventOfTheLongestTrack) {
  Bytes file = fixture::midi_file(
      480, {TrackEvents().note_on(0, 60).end(480), TrackEvents().note_on(1920, 64).end(960)});
  Timing timing(file);
  EXPECT_EQ(timing.t.end_tick, 2880);
  EXPECT_DOUBLE_EQ(timing.t.length_ms, 3000.0);
}

TEST(MidiTiming, TimeCodeDivisionsCountFramesAndIgnoreTempoChanges) {
  // 25 frames a second, 40 ticks a frame: a millisecond a tick.
  Bytes file = fixture::midi_file(uint16_t((256 - 25) << 8 | 40),
                                  {TrackEvents().tempo(0, 1000).note_on(1000, 60).end(500)});
  Timing timing(file);
  EXPECT_DOUBLE_EQ(timing.t.length_ms, 1500.0);
  // The high byte holds the negative frame rate, and -29 counts as 29.97 frames. With 100 ticks a
  // frame, 2997 ticks make one second; a plain 29 would give about 1033 ms.
  Bytes drop_frame = fixture::midi_file(uint16_t((256 - 29) << 8 | 100), {TrackEvents().end(2997)});
  Timing drop(drop_frame);
  EXPECT_NEAR(drop.t.length_ms, 1000.0, 1e-9);
}

// What lenient reading makes of broken files: whether they are read, and the
// tick of the last event that counts.
TEST(MidiTiming, BrokenFilesAreReadUpToTheirLastCompleteEvent) {
  Bytes good = fixture::midi_file(96, {TrackEvents().note_on(0, 60).note_off(96, 60).end(96)});
  Bytes cut_track = good;
  cut_track.resize(good.size() - 4);  // the end of the track is cut off
  // The body is two bytes longer than its fields, so the next chunk has to be found by the stated
  // length.
  Bytes long_header = fixture::chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAA, 0xBB});
  Bytes with_long_header = long_header;
  Bytes track = fixture::chunk("MTrk", TrackEvents().end(50).bytes);
  with_long_header.insert(with_long_header.end(), track.begin(), track.end());
  Bytes alien = fixture::midi_header(1, 1, 96);
  Bytes alien_chunk = fixture::chunk("XFIH", {1, 2, 3});
  alien.insert(alien.end(), alien_chunk.begin(), alien_chunk.end());
  alien.insert(alien.end(), track.begin(), track.end());
  Bytes fewer_tracks = fixture::midi_header(1, 9, 96);
  fewer_tracks.insert(fewer_tracks.end(), track.begin(), track.end());
  Bytes claims_more = fixture::midi_header(1, 1, 96);
  Bytes huge = fixture::chunk("MTrk", TrackEvents().note_on(70, 60).bytes);
  // Byte 4 is the top byte of the length, after the four of the id, so the track claims 0x7F000004
  // bytes while holding 4.
  huge[4] = 0x7F;  // a length far beyond the file
  claims_more.insert(claims_more.end(), huge.begin(), huge.end());

  struct Case {
    std::string name;
    Bytes file;
    bool read;
    int64_t end_tick;
  };
  // A bad event ends its track at the last tick already counted, and the delta before it does not
  // count: the system message after a delta of 4 leaves 3, and data without a status leaves 0
  // though an end event follows at tick 10. A file that cannot be read has end tick 0.
  const Case cases[] = {
      {"empty", {}, false, 0},
      {"not a MIDI file", Bytes(64, 'x'), false, 0},
      {"header only", fixture::midi_header(0, 1, 96), true, 0},
      {"header cut short", Bytes(good.begin(), good.begin() + 12), false, 0},
      {"header length below 6", fixture::chunk("MThd", {0, 0, 0, 1, 0}), false, 0},
      {"division 0", fixture::midi_file(0, {TrackEvents().end(10)}), false, 0},
      {"time code without ticks a frame",
       fixture::midi_file(uint16_t((256 - 25) << 8), {TrackEvents().end(10)}), false, 0},
      {"well formed", good, true, 192},
      {"end of track cut off", cut_track, true, 96},
      {"header longer than 6 bytes", with_long_header, true, 50},
      {"other chunks between tracks", alien, true, 50},
      {"fewer tracks than the header says", fewer_tracks, true, 50},
      {"track longer than the file", claims_more, true, 70},
      {"data before any status", fixture::midi_file(96, {TrackEvents().at(5, {0x40, 0x40}).end(5)}),
       true, 0},
      {"running status",
       fixture::midi_file(96, {TrackEvents().note_on(0, 60).at(10, {62, 100}).at(10, {64, 100})}),
       true, 20},
      {"five-byte delta",
       fixture::midi_file(
           96, {TrackEvents().note_on(7, 60).raw({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 62, 100})}),
       true, 7},
      {"system message inside a track",
       fixture::midi_file(96, {TrackEvents().note_on(3, 60).at(4, {0xF8}).end(5)}), true, 3},
      {"meta event longer than the track",
       fixture::midi_file(96, {TrackEvents().note_on(3, 60).at(4, {0xFF, 0x01, 0x40, 'a'})}), true,
       3},
      {"events after the end of the track",
       fixture::midi_file(96, {TrackEvents().end(8).note_on(100, 60)}), true, 8},
      {"no tracks", fixture::midi_header(1, 0, 96), true, 0},
  };
  for (const Case& c : cases) {
    Timing timing(c.file);
    EXPECT_EQ(timing.read, c.read) << c.name;
    EXPECT_EQ(timing.t.end_tick, c.end_tick) << c.name;
  }
}

TEST(MidiTiming, AbsurdTemposStayFiniteAndOrdered) {
  // A tempo of 0 counts as 1 us a quarter; a tempo event of the wrong size
  // is not one; the slowest tempo stretches a tick to 174 ms.
  Bytes file = fixture::midi_file(1, {TrackEvents()
                                          .tempo(0, 0)
                                          .note_on(10, 60)
                                          .at(0, {0xFF, 0x51, 2, 0x10, 0x00})
                                          .tempo(10, 0xFFFFFF)
                                          .end(0x0FFFFFFF)});
  Timing timing(file);
  ASSERT_TRUE(timing.read);
  // With division 1 a tick is a whole quarter: 0.001 ms each up to tick 20, then 16777.215 ms
  // each.
  EXPECT_DOUBLE_EQ(audio::midi_ms_at_tick(timing.t, 20), 20 * 0.001);
  EXPECT_DOUBLE_EQ(timing.t.length_ms, 20 * 0.001 + 0x0FFFFFFF * (0xFFFFFF / 1000.0));
  // The length is near 4.5e12 ms, and the way back must land on the last tick, 20 + 0x0FFFFFFF,
  // not one beyond it through rounding.
  EXPECT_EQ(audio::midi_tick_at_ms(timing.t, timing.t.length_ms), timing.t.end_tick);
}

TEST(MidiPlayableCopy, MergesTracksInTimeOrderWithAStatusOnEveryEvent) {
  Bytes file = fixture::midi_file(
      96, {TrackEvents().at(0, {0xFF, 0x03, 2, 'h', 'i'}).tempo(10, 400000).end(90),
           TrackEvents().at(10, {0xC0, 5}).note_on(0, 60).at(20, {62, 90}).end(5)});
  // The track name is dropped, and the tempo of the first track comes before the events of the
  // second at the same tick 10. The note under running status gets its 0x90 written out. The end
  // is that of the longer track, tick 100, which is 70 after the last note at 30.
  Bytes expected = fixture::midi_file(96,
                                      {TrackEvents()
                                           .tempo(10, 400000)
                                           .at(0, {0xC0, 5})
                                           .note_on(0, 60)
                                           .at(20, {0x90, 62, 90})
                                           .end(70)},
                                      0);
  EXPECT_EQ(playable(file), expected);
}

TEST(MidiPlayableCopy, KeepsTicksAndTimesOfBrokenAndTimeCodedFiles) {
  Bytes cut = fixture::midi_file(96, {TrackEvents().note_on(0, 60).note_off(96, 60).end(96)});
  cut.resize(cut.size() - 4);
  Bytes time_code =
      fixture::midi_file(uint16_t((256 - 29) << 8 | 10), {TrackEvents().note_on(2997, 60).end(0)});
  for (const Bytes& file : {cut, time_code}) {
    Timing original(file);
    // The copied bytes are a temporary, gone once they are read; the checks use only plain values
    // taken from them. The time-coded file runs 2997 ticks at 299.7 a second, so 10 seconds.
    Timing copy(playable(file));
    ASSERT_TRUE(copy.read);
    EXPECT_EQ(copy.t.end_tick, original.t.end_tick);
    EXPECT_NEAR(copy.t.length_ms, original.t.length_ms, 1e-3);
  }
}

TEST(MidiPlayableCopy, SplitsGapsTooLongForOneDeltaWithRepeatsOfTheTempo) {
  // Two text events leave a gap of twice the largest delta before the note.
  Bytes file = fixture::midi_file(96, {TrackEvents()
                                           .at(0x0FFFFFFF, {0xFF, 0x01, 0})
                                           .at(0x0FFFFFFF, {0xFF, 0x01, 0})
                                           .note_on(2, 60)
                                           .end(0)});
  Bytes copy = playable(file);
  Timing original(file);
  Timing timing(copy);
  // Without the text events the note lies 0x20000000 ticks from the start, more than the
  // 0x0FFFFFFF that a four-byte delta can hold.
  EXPECT_EQ(timing.t.end_tick, 2 * int64_t(0x0FFFFFFF) + 2);
  EXPECT_EQ(timing.t.end_tick, original.t.end_tick);
  EXPECT_EQ(timing.t.tempo_count, 1);  // the repeats change nothing
}

TEST(MidiTiming, ReadsFiftyMegabytesOfNotesInOnePass) {
  // One track of running-status note pairs, 4 bytes a tick, then one tempo
  // change a tick in a second track.
  constexpr uint32_t kNotes = (50u << 20) / 6 + 1000;
  TrackEvents notes;
  notes.bytes.reserve(size_t(kNotes) * 6 + 16);
  notes.note_on(0, 60);
  // Each round adds 6 bytes, two one-byte deltas with two data bytes each, all under the status of
  // the first note; velocity 0 stands for a note off. kNotes rounds pass 50 MB by about 6000
  // bytes.
  for (uint32_t i = 0; i < kNotes; ++i) notes.at(1, {60, 0}).at(0, {60, 100});
  TrackEvents tempos;
  for (int i = 0; i < 100000; ++i) tempos.tempo(1, 500001 + i);
  Bytes file = fixture::midi_file(96, {notes, tempos});
  ASSERT_GT(file.size(), 50u << 20);
  Timing timing(file);
  EXPECT_EQ(timing.t.end_tick, kNotes);
  // The default tempo is the first entry, and each of the 100000 events differs from the tempo
  // before it, so none passes for a repeat.
  EXPECT_EQ(timing.t.tempo_count, 100001);
}

}  // namespace
