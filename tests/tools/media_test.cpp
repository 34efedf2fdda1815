// Media from files: WAV files as sound records, MIDI files as music records,
// raw palette indices as icon records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "board/image_codec.h"
#include "common/media_import.h"
#include "tools_fixture.h"

namespace tools::testing {
namespace {

// Builds WAV and MIDI bytes in memory and checks the records made from them, the WAV files written
// back, and the images built from sources that name media files. put16 and put32 append
// little-endian numbers, chunk() wraps a body with its id and size, and wave() joins the chunks
// into a file. The import and export tests hand these bytes straight to the functions. The
// MediaFiles fixture instead writes them to a temporary folder and builds a source that refers to
// them by name.
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so 0x11223344 is stored as 44 33 22 11.
void put32(Bytes& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v));
  put16(b, static_cast<uint16_t>(v >> 16));
}
// RIFF chunks start at even offsets, so an odd body gets a pad byte that the size field does not
// count. A 3-byte body stores size 3 but takes 12 bytes: 4 for the id, 4 for the size, 3 and 1.
void chunk(Bytes& b, const char* id, const Bytes& body) {
  b.insert(b.end(), id, id + 4);
  put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}

// A WAVE file with a format chunk (extra bytes after the 16-byte core when
// given) and a data chunk, optionally after an odd-sized chunk.
Bytes wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& extra,
           const Bytes& samples, bool odd_chunk_first = false, bool data_chunk = true) {
  Bytes fmt;
  put16(fmt, tag);
  put16(fmt, channels);
  put32(fmt, rate);
  // Bytes per second: 44100 Hz, 2 channels and 16 bits give 176400.
  put32(fmt, rate * channels * bits / 8);
  // Integer division drops fractions, so a 4-bit mono format stores a block size of 0 here.
  put16(fmt, static_cast<uint16_t>(channels * bits / 8));
  put16(fmt, bits);
  // Plain PCM ends after the 16-byte core. Other tags add a 2-byte count and that many extra
  // bytes, so 32 extra bytes make a 50-byte chunk.
  if (tag != 1) {
    put16(fmt, static_cast<uint16_t>(extra.size()));
    fmt.insert(fmt.end(), extra.begin(), extra.end());
  }
  Bytes body = {'W', 'A', 'V', 'E'};
  // Three bytes of body force a pad byte, so a reader that forgets the padding misses the format
  // chunk after it.
  if (odd_chunk_first) chunk(body, "LIST", {1, 2, 3});
  chunk(body, "fmt ", fmt);
  if (data_chunk) chunk(body, "data", samples);
  Bytes file = {'R', 'I', 'F', 'F'};
  // The RIFF size covers the WAVE mark and the chunks but not the 8 bytes before them.
  put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST(WavImport, PcmDataIsStoredAsItStands) {
  Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8};
  SoundRecord s;
  std::string error;
  ASSERT_TRUE(import_wav(wave(1, 2, 44100, 16, {}, samples, true), s, error)) << error;
  EXPECT_EQ(s.tag, 1);
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.rate, 44100);
  EXPECT_EQ(s.bits, 16);
  EXPECT_EQ(s.data, samples);
}

TEST(WavImport, CompressedDataKeepsItsWaveFormatHeader) {
  Bytes extra(32, 0xAB), samples = {9, 8, 7};
  SoundRecord s;
  std::string error;
  ASSERT_TRUE(import_wav(wave(2, 1, 22050, 4, extra, samples), s, error)) << error;
  EXPECT_EQ(s.tag, 2);
  EXPECT_EQ(s.bits, 4);
  // A compressed record keeps its format header in front of the samples: 18 bytes with the count,
  // 32 extra bytes and 3 samples, 53 in all. No pad byte is taken along for the odd sample size.
  ASSERT_EQ(s.data.size(), 18 + 32 + 3u);
  EXPECT_EQ(s.data[0] | s.data[1] << 8, 2);     // format tag
  EXPECT_EQ(s.data[16] | s.data[17] << 8, 32);  // extra-byte count at offset 16
  EXPECT_EQ(s.data[18], 0xAB);
  EXPECT_EQ(Bytes(s.data.end() - 3, s.data.end()), samples);
}

TEST(WavImport, ExtensibleHeaderWithPcmSubFormatIsPcm) {
  Bytes extra(22, 0);
  // In the extra bytes, 2 for the valid bits and 4 for the channel mask come first, so the GUID
  // starts at index 6 and fills the remaining 16 of 22.
  extra[6] = 1;  // sub-format GUID starts with the PCM tag
  SoundRecord s;
  std::string error;
  ASSERT_TRUE(import_wav(wave(0xFFFE, 1, 8000, 8, extra, {128, 129}), s, error)) << error;
  EXPECT_EQ(s.tag, 1);
  // The tag becomes 1, so the data holds the samples alone, without the header a compressed record
  // would carry.
  EXPECT_EQ(s.data, (Bytes{128, 129}));
}

TEST(WavImport, RejectsWhatIsNoUsableWave) {
  struct Bad {
    Bytes file;
    const char* message;
  };
  Bytes no_data = wave(1, 1, 8000, 8, {}, {}, false, false);
  const Bad bad[] = {
      {Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE"},
      {no_data, "no data chunk"},
      {wave(1, 1, 8000, 12, {}, {1, 2}), "8 or 16 bits"},
      {wave(1, 0, 8000, 8, {}, {1}), "unsupported format"},
  };
  // Each file must fail for its own reason, so the message is checked as well as the refusal.
  for (const Bad& b : bad) {
    SoundRecord s;
    std::string error;
    EXPECT_FALSE(import_wav(b.file, s, error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
}

TEST(WavExport, FilesImportBackToTheSameRecord) {
  Bytes extra(32, 0xAB), samples = {9, 8, 7};
  SoundRecord adpcm, pcm, back;
  std::string error;
  ASSERT_TRUE(import_wav(wave(2, 1, 22050, 4, extra, samples), adpcm, error));
  ASSERT_TRUE(import_wav(wave(1, 2, 44100, 16, {}, {1, 2, 3, 4}), pcm, error));
  // The two records cover both layouts: one with a format header inside its data and one with bare
  // samples.
  for (const SoundRecord& s : {adpcm, pcm}) {
    Bytes file;
    ASSERT_TRUE(export_wav(s, file));
    ASSERT_TRUE(import_wav(file, back, error)) << error;
    EXPECT_EQ(back.data, s.data);
    EXPECT_EQ(back.tag, s.tag);
    EXPECT_EQ(back.rate, s.rate);
  }
  // A compressed record whose header disagrees with its fields has no file.
  adpcm.rate = 8000;
  Bytes file;
  EXPECT_FALSE(export_wav(adpcm, file));
  adpcm.data.resize(10);
  EXPECT_FALSE(export_wav(adpcm, file));
}

TEST(MidiImport, KeepsTheFileAndChecksItsHeader) {
  // An 8-byte chunk header with length 6, then format 0, one track and 96 ticks per quarter note.
  Bytes mid = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
  Bytes music;
  std::string error;
  ASSERT_TRUE(import_midi(mid, music, error));
  EXPECT_EQ(music, mid);
  EXPECT_FALSE(import_midi(Bytes{'R', 'I', 'F', 'F'}, music, error));
  EXPECT_NE(error.find("MThd"), std::string::npos);
}

// A folder with media files for sources that name them.
class MediaFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlin-media-XXXXXX";
    // On failure dir_ stays empty, so TearDown's command names nothing to delete.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  void write(const std::string& name, const Bytes& bytes) {
    // Binary mode keeps the bytes as they are, and the temporary stream closes with the statement,
    // so the build finds a complete file.
    std::ofstream(dir_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::string dir_;
};

TEST_F(MediaFiles, SourcesTakeSoundsMusicAndIconsFromFiles) {
  write("beep.wav", wave(1, 1, 11025, 8, {}, {128, 200, 56}));
  Bytes mid = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
  write("tune.mid", mid);
  // An icon is 32 by 32 pixels, one byte each. Index 0 lies in row 0 and index 1023 in row 31,
  // which makes the row order visible later.
  Bytes indices(1024);
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<uint8_t>(i / 32);  // row number
  write("face.raw", indices);
  // The path given last is never written; its folder is where the file names in the source are
  // looked up.
  ImageModel m = build_model(R"(languages en
sounds
  beep: file "beep.wav"
global
  sound a = @beep
  sound b = file "beep.wav"
  music tune = file "tune.mid"
  picture face = file "face.raw"
)",
                             dir_ + "/prog.vsrc");
  // Global a refers to the named record, while b names the file again and gets a record of its
  // own, although the bytes are equal.
  ASSERT_EQ(m.sounds.size(), 2u);
  EXPECT_EQ(m.sounds[1].data, (Bytes{128, 200, 56}));
  EXPECT_EQ(m.sounds[1].rate, 11025);
  EXPECT_EQ(m.sounds[1].bits, 8);
  EXPECT_EQ(item(m, core::kSectionGlobal, 0).data_index, 0);
  EXPECT_EQ(item(m, core::kSectionGlobal, 1).data_index, 1);
  ASSERT_EQ(m.music.size(), 1u);
  EXPECT_EQ(m.music[0], mid);
  // Files give the top row first; the image stores the bottom row first.
  Bytes pixels;
  ASSERT_EQ(m.icons.size(), 1u);
  ASSERT_TRUE(board::image_codec_decode_exactly(m.icons[0], 32, 1024, pixels));
  // The first decoded pixel comes from the file's last row, 31, and the last one from its top row,
  // 0.
  EXPECT_EQ(pixels[0], 31);
  EXPECT_EQ(pixels[1023], 0);
  // The dump writes the media in place and builds back the same image.
  Bytes image = write_image(m);
  EXPECT_EQ(rebuild(image), image);
}

}  // namespace
}  // namespace tools::testing
