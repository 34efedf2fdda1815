// Sprite files through the read and write files, on real files in a
// temporary directory.
#include "board/sprite_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "board/image_codec.h"
#include "board/palette.h"
#include "system/files.h"
#include "system/paths.h"
#include "system/temp_dir.h"

using namespace values;
using namespace board;
using namespace sys;

namespace {

using board::sprite_file_load;
using board::sprite_file_save;

// Each test gets its own temporary directory that stands in for drive C and is also the working
// directory, so plain names such as "look.spr" resolve there. Tests reach the loader and saver
// through the global file state in g_files, not through arguments.
class SpriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(palette_start());
    root_ = dir_.make("c");
    sys::set_drive_root('C', root_.c_str());
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  // The chosen names and the error flag are global and outlive the fixture, so they are reset here
  // to keep one test's file or failure out of the next.
  void TearDown() override {
    set_name(file_set_read_name, "");
    set_name(file_set_write_name, "");
    g_files.error = false;
  }
  // Takes the setter as a pointer so that one helper serves both the read and the write name. The
  // Text made here is released right after the call, so the setter can't rely on this reference.
  static void set_name(void (*set)(Text), const std::string& name) {
    Text t = text_from_chars(name.c_str());
    set(t);
    text_release(t);
  }
  std::string on_disk(const std::string& name) const { return dir_.read(root_ + "/" + name); }
  // dir_.file gets a path below the temporary directory, hence the "c/" prefix, while on_disk
  // starts from root_, which already ends in that directory.
  void put(const std::string& name, const std::string& bytes) const {
    dir_.file("c/" + name, bytes);
  }

  test_support::TempDir dir_;
  std::string root_;
};

// Copies the value's bytes in the host's order. Appending fields one by one also avoids struct
// padding: steps lands at offset 28, where a struct would usually align a double to 32.
void append32(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void append16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }

// A file's bytes, field by field; the colours are the standard palette's
// first `colours` entries unless given.
struct FileBytes {
  std::string magic = "VSPR";
  // The defaults form a complete valid file: 1 phase x 1 direction x 2 x 2 pixels needs the 4
  // bytes in data. A test that changes the size has to supply matching data itself.
  int32_t phases = 1, directions = 1, rest = 1;
  uint16_t width = 2, height = 2;
  int32_t delay = 55, level = 7;
  double steps = 8;
  uint16_t colours = 16, compression = 0;
  std::string colour_table;  // empty: the standard entries
  std::string data = std::string(4, '\x05');

  std::string bytes() const {
    std::string s = magic;
    append32(s, phases);
    append32(s, directions);
    append32(s, rest);
    append16(s, width);
    append16(s, height);
    append32(s, delay);
    append32(s, level);
    s.append(reinterpret_cast<const char*>(&steps), 8);
    append16(s, colours);
    append16(s, compression);
    // A given table is written as it is, without padding or cutting, so its length must be 4 *
    // colours or the data after it shifts.
    s += colour_table.empty()
             ? std::string(reinterpret_cast<const char*>(kStandardPalette.data()), 4 * colours)
             : colour_table;
    // Only compression 1 has a length field before the data; raw pixels follow the colour table
    // directly.
    if (compression == 1) append32(s, static_cast<int32_t>(data.size()));
    return s + data;
  }
};

TEST_F(SpriteFileTest, WrittenFilesHaveTheStandardPaletteAndReadBackTheSame) {
  SpriteData* data = sprite_data_new(3, 2);
  data->rest_phases = 2;
  data->delay = 110;
  data->level = -5;
  data->steps_per_cell = 2.5;
  // 3 phases x 2 directions make 6 pictures. Their pixels run on from one picture to the next, 0
  // to 14, then 15 to 29, up to 89, so swapped pictures or rows would show.
  for (int32_t n = 0; n < 6; ++n) {
    Picture p = picture_create(5, 3);
    for (int32_t i = 0; i < 15; ++i) p->pixels[i] = static_cast<uint8_t>((n * 15 + i) % 224);
    // The slot already holds a picture, whose reference must be given up before the pointer is
    // overwritten. The slot then takes over p, so p isn't released here.
    ValueTraits<Picture>::release(data->pictures[n]);
    data->pictures[n] = p;
  }
  set_name(file_set_write_name, "look.spr");
  sprite_file_save(*data);
  // The bytes must reach the disk before on_disk reads the file.
  file_flush();
  const std::string file = on_disk("look.spr");
  // The copy at offset 936 below needs 940 bytes, so a shorter file has to stop the test here.
  ASSERT_GE(file.size(), 940u);
  EXPECT_EQ(file.substr(0, 4), "VSPR");
  uint16_t colours, compression;
  int32_t length;
  std::memcpy(&colours, file.data() + 36, 2);
  std::memcpy(&compression, file.data() + 38, 2);
  // The fixed fields take 40 bytes and the colours 4 * 224 = 896, which puts the stream length at
  // 936 and the stream at 940.
  std::memcpy(&length, file.data() + 936, 4);
  EXPECT_EQ(colours, 224);
  EXPECT_EQ(compression, 1);
  EXPECT_EQ(file.size(), 940u + length);
  EXPECT_EQ(std::memcmp(file.data() + 40, kStandardPalette.data(), 4 * 224), 0);

  set_name(file_set_read_name, "look.spr");
  SpriteData* back = sprite_file_load();
  EXPECT_FALSE(g_files.error);
  // The loader must consume the whole file, leaving the position just behind the stream.
  EXPECT_EQ(g_files.read.position, static_cast<int32_t>(file.size()));
  EXPECT_EQ(back->phases, 3);
  EXPECT_EQ(back->directions, 2);
  EXPECT_EQ(back->rest_phases, 2);
  EXPECT_EQ(back->delay, 110);
  EXPECT_EQ(back->level, -5);
  EXPECT_EQ(back->steps_per_cell, 2.5);
  for (int32_t n = 0; n < 6; ++n) {
    ASSERT_EQ(back->pictures[n]->width, 5);
    EXPECT_EQ(std::memcmp(back->pictures[n]->pixels, data->pictures[n]->pixels, 15), 0) << n;
  }
  SpriteData::free_block(data);
  SpriteData::free_block(back);
}

TEST_F(SpriteFileTest, RawPixelsGoThroughTheFilesColours) {
  FileBytes f;
  f.colours = 10;
  f.colour_table = std::string(40, '\0');
  // An entry is four bytes with blue at 0 and red at 2, so this sets byte 6 of the table.
  f.colour_table[4 * 1 + 2] = '\xff';  // entry 1 is pure red: no shadow with 10 colours
  f.colour_table[4 * 3 + 0] = '\xff';  // entry 3 pure blue
  f.data = std::string("\x00\x01\x03\x09", 4);
  put("raw.spr", f.bytes());
  set_name(file_set_read_name, "raw.spr");
  SpriteData* d = sprite_file_load();
  ASSERT_FALSE(g_files.error);
  const uint8_t* p = d->pictures[0]->pixels;
  // Entry 0 has the same zero bytes as entry 9, yet index 0 becomes transparent and index 9 black:
  // index 0 is decided before its colour is looked at.
  EXPECT_EQ(p[0], kPaletteTransparent);
  EXPECT_EQ(p[1], kPaletteRed);
  EXPECT_EQ(p[2], kPaletteBlue);
  EXPECT_EQ(p[3], kPaletteBlack);  // entry 9 is black
  SpriteData::free_block(d);

  // With 224 colours index 1 stays shadow whatever the entry says.
  f.colours = 224;
  // Keeps the first 40 bytes and adds zeros up to 896, since bytes() doesn't fill up a table that
  // is too short.
  f.colour_table.resize(4 * 224, '\0');
  f.colour_table[4 * 1 + 2] = '\xff';
  put("many.spr", f.bytes());
  set_name(file_set_read_name, "many.spr");
  d = sprite_file_load();
  EXPECT_EQ(d->pictures[0]->pixels[1], kPaletteShadow);
  SpriteData::free_block(d);
}

TEST_F(SpriteFileTest, BadFilesLeaveTheDefaultLookAndTheReadPosition) {
  struct Case {
    const char* what;
    FileBytes file;
    size_t cut = 0;  // bytes dropped from the end
  };
  // Starts from the valid defaults, so a case differs from a loadable file only in the fields its
  // lambda sets.
  auto with = [](auto change) {
    FileBytes f;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"magic", with([](FileBytes& f) { f.magic = "VSPX"; })},
      {"9 colours", with([](FileBytes& f) { f.colours = 9; })},
      {"no phases", with([](FileBytes& f) { f.phases = 0; })},
      {"2049 phases", with([](FileBytes& f) { f.phases = 2049; })},
      {"1025 directions", with([](FileBytes& f) { f.directions = 1025; })},
      {"rest above phases", with([](FileBytes& f) { f.rest = 2; })},
      {"1025 walking phases", with([](FileBytes& f) {
         // 1100 - 75 = 1025 phases remain for walking.
         f.phases = 1100;
         f.rest = 75;
       })},
      {"width 0", with([](FileBytes& f) { f.width = 0; })},
      {"height 40000", with([](FileBytes& f) { f.height = 40000; })},
      {"delay", with([](FileBytes& f) { f.delay = 3600001; })},
      {"negative delay", with([](FileBytes& f) { f.delay = -1; })},
      {"steps", with([](FileBytes& f) { f.steps = 1000001; })},
      {"steps not a number",
       with([](FileBytes& f) { f.steps = std::numeric_limits<double>::quiet_NaN(); })},
      {"compression 2", with([](FileBytes& f) { f.compression = 2; })},
      {"truncated header", FileBytes{}, 40},
      {"raw data missing", FileBytes{}, 1},
      {"compressed length past the end", with([](FileBytes& f) { f.compression = 1; }), 1},
      {"pictures larger than any stream of the length", with([](FileBytes& f) {
         // 32768 x 32768 is 2^30 pixels, claimed for a stream of 4 bytes.
         f.compression = 1;
         f.width = f.height = 32768;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sprite starts at offset 3, so a restored position can be told from one reset to 0. The
    // cut is taken from the end and leaves this prefix alone.
    std::string bytes = "abc" + c.file.bytes();
    bytes.resize(bytes.size() - c.cut);
    put("bad.spr", bytes);
    set_name(file_set_read_name, "bad.spr");
    // Set after the name is chosen, so that the load starts behind the prefix. The error flag is
    // cleared because the case before left it set.
    g_files.read.position = 3;
    g_files.error = false;
    SpriteData* d = sprite_file_load();
    EXPECT_EQ(d, SpriteData::empty_block());
    EXPECT_TRUE(g_files.error);
    EXPECT_EQ(g_files.read.position, 3);
    // A failed load returns the shared empty block, so its reference is only counted down;
    // free_block is for blocks a test owns.
    --d->refs;
  }
}

TEST_F(SpriteFileTest, ACompressedStreamThatEndsEarlyLeavesThePictureTransparent) {
  FileBytes f;
  // The pixel value 80 needs a table with more than the default 16 entries; with the standard
  // colours it reads back as 80.
  f.colours = 224;
  f.compression = 1;
  f.width = 4;
  f.height = 4;
  // The stream of one row of four pixels for a picture of four rows.
  const std::vector<uint8_t> four = board::image_codec_encode(std::vector<uint8_t>(4, 80), 4);
  // The length field comes from data.size(), so the file itself is intact and no error is
  // expected; only the pixels run out, after 4 of 16.
  f.data.assign(four.begin(), four.end());
  put("short.spr", f.bytes());
  set_name(file_set_read_name, "short.spr");
  SpriteData* d = sprite_file_load();
  EXPECT_FALSE(g_files.error);
  EXPECT_EQ(d->pictures[0]->pixels[0], 80);
  // Pixel 15 is the last of the fourth row, which the stream never reaches.
  EXPECT_EQ(d->pictures[0]->pixels[15], kPaletteTransparent);
  SpriteData::free_block(d);
}

}  // namespace
