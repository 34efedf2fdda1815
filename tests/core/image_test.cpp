/*
 * Exercises the code that locates, checks and maps a program image, feeding it images composed in
 * memory. A fixture writer turns sections and records into bytes; the tests either hand these over
 * as they are or overwrite single fields first, then compare the outcome and the problem text.
 * Helpers wrap an image in a Linux-style file with a trailer or in a small Windows executable, and
 * the search result is passed on to the checker as the run-time would need it. Tests that take a
 * path write their bytes to a temporary file that lives as long as its holder object.
 */
#include "core/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "image_fixture.h"

namespace {

using fixture::Bytes;
using fixture::ImageWriter;

// An image with a record in every section that the run-time reads.
ImageWriter rich_image() {
  ImageWriter w;
  w.item(core::kSectionGlobal, {core::kItemHasChildren, 0, 0, -1, -1, -1, -1, 1});
  w.item(core::kSectionGlobal, {0, 0, 0, 6, 0, -1, -1, 2});
  w.item(core::kSectionLocal, {0, 0, 0, 4, 0, -1, -1, 3});
  w.item(core::kSectionProgram, {0, 0, 0, -1, -1, -1, -1, 3});
  w.real(1.5);
  w.language(9, {"one", "two"});
  // Both blocks supply two texts, because the section table has one text count beside its count of
  // language blocks. The empty string covers a text of length zero.
  w.language(5, {"jedna", ""});
  w.logic(1);
  w.icon({1, 2, 3, 4});
  w.map(2, 1, {{0, 7}, {5, 0}});
  w.picture(3, 2, {9, 9});
  w.sprite({});
  w.sound(22050, 1, 1, 8, {128, 128});
  // Format 2 is treated as compressed, so its data must open with a wave-format header: 18 bytes,
  // the last two giving the size of the extra data. Twenty zero bytes hold that header with no
  // extra data.
  w.sound(8000, 2, 1, 4, Bytes(20, 0));
  w.music({'M', 'T', 'h', 'd'});
  return w;
}

// Checks bytes copied into a buffer of exactly their size, so that any read
// past the end is caught by the address sanitizer.
bool check(const Bytes& bytes, core::ProgramImage& image, core::Problem& problem) {
  // A vector may own spare capacity past its size, for example after a case shrinks it, and a
  // short overread could go unnoticed there. The heap array has no such slack.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  // data() of an empty vector may be null, which memcpy does not accept even for zero bytes.
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  bool ok = core::check_image(copy.get(), bytes.size(), image, problem);
  image.data = nullptr;  // the copy goes away here
  return ok;
}

TEST(CheckImage, AcceptsWellFormedImagesOfBothMagics) {
  for (bool rel : {false, true}) {
    ImageWriter w = rich_image();
    // Has to be set before bytes() is called, since that call produces the header with the magic.
    w.rel = rel;
    Bytes bytes = w.bytes();
    core::ProgramImage image;
    core::Problem problem;
    ASSERT_TRUE(check(bytes, image, problem)) << problem.text;
    EXPECT_EQ(image.scrambled, rel);
    EXPECT_EQ(image.size, bytes.size());
    for (int s = 0; s < core::kSectionCount; ++s) {
      // Offsets count from the start of the image, not from the start of the section data; the
      // damage functions below use the same values as indexes into the bytes.
      EXPECT_EQ(image.offsets[s], fixture::section_offset(w, s));
      EXPECT_EQ(image.section_count(s), w.count[s]);
    }
  }
}

// Also the baseline for the cases below that build nothing: an untouched empty image passes, so
// their rejection comes from the damage alone.
TEST(CheckImage, EmptySectionsAreValid) {
  core::ProgramImage image;
  core::Problem problem;
  EXPECT_TRUE(check(ImageWriter{}.bytes(), image, problem)) << problem.text;
}

// One malformed image. It takes two steps because some faults can be expressed through the writer,
// while others contradict what the writer would produce and have to be patched into the finished
// bytes. The damage step receives the writer as well, to compute where a section landed.
struct BadCase {
  const char* name;
  std::function<void(ImageWriter&)> build;                 // before writing
  std::function<void(const ImageWriter&, Bytes&)> damage;  // after writing
  const char* expected;                                    // part of the problem text
};

TEST(CheckImage, RejectsMalformedImagesNamingTheFault) {
  using fixture::section_offset;
  using fixture::set_u32;
  auto none = [](ImageWriter&) {};
  // For cases where build alone makes the image invalid.
  auto intact = [](const ImageWriter&, Bytes&) {};
  // Sets a u32 at an offset within a section's data.
  auto patch = [](int section, size_t at, uint32_t v) {
    // Captures by value, because the returned function runs long after the parameters of patch are
    // gone.
    return [=](const ImageWriter& w, Bytes& b) { set_u32(b, section_offset(w, section) + at, v); };
  };
  auto table = [](int section, size_t field, uint32_t v) {
    // The section table starts after a 16-byte header and has 32 bytes per section. Field 4 of an
    // entry is the element count; for the text section, field 20 is the number of language blocks.
    return [=](const ImageWriter&, Bytes& b) { set_u32(b, 16 + 32 * section + field, v); };
  };
  // Most records start with their sizes, so raising a size by one or more makes the record claim
  // bytes it lacks. Sprite picture sizes are packed in one u32, width in the low half and height
  // in the high half: 0x00200000 reads as 0 x 32 and 0x80000020 as 32 x 32768. A background width
  // of 0x10000 would become 0 if cut to 16 bits, so the text must show the full 65536.
  const BadCase cases[] = {
      {"499 bytes", none, [](const ImageWriter&, Bytes& b) { b.resize(499); }, "fewer than 500"},
      {"version 2", none, [](const ImageWriter&, Bytes& b) { b[3] = 2; }, "unknown magic"},
      {"other magic", none, [](const ImageWriter&, Bytes& b) { b[0] = 'X'; }, "unknown magic"},
      {"data offset in table", none, [](const ImageWriter&, Bytes& b) { set_u32(b, 8, 100); },
       "data offset 100"},
      {"data offset beyond end", none, [](const ImageWriter&, Bytes& b) { set_u32(b, 8, 100000); },
       "data offset 100000"},
      {"truncated", [](ImageWriter& w) { w.music(Bytes(100, 1)); },
       [](const ImageWriter&, Bytes& b) { b.pop_back(); },
       "section MUSIC (104 bytes at 528) extends past the end of the image"},
      {"huge section", none, table(core::kSectionReal, 0, 0xFFFFFFF0u), "section REAL"},
      {"items too few bytes", [](ImageWriter& w) { w.item(core::kSectionLocal, {}); },
       table(core::kSectionLocal, 4, 2), "section LOCAL: 2 elements need 64 bytes"},
      {"reals too few bytes", [](ImageWriter& w) { w.real(1); }, table(core::kSectionReal, 4, 2),
       "section REAL: 2 elements"},
      {"logic too few bytes", [](ImageWriter& w) { w.logic(1); }, table(core::kSectionBool, 4, 3),
       "section BOOL: 3 elements"},
      {"texts without block", none, table(core::kSectionText, 4, 3),
       "3 texts but no language block"},
      {"text too long", [](ImageWriter& w) { w.language(9, {"ab"}); },
       patch(core::kSectionText, 8, 3), "text 0 of language block 0 extends past"},
      {"too many blocks", [](ImageWriter& w) { w.language(9, {"ab"}); },
       table(core::kSectionText, 20, 2), "language block 1 extends past"},
      {"icon too long", [](ImageWriter& w) { w.icon({1}); }, patch(core::kSectionPicture, 0, 2),
       "section PICTURE: record 0 extends past"},
      {"icons too many", [](ImageWriter& w) { w.icon({1}); }, table(core::kSectionPicture, 4, 2),
       "section PICTURE: record 1 extends past"},
      {"map of no width",
       [](ImageWriter& w) {
         w.map(1, 1, {{0, 0}});
       },
       patch(core::kSectionMap, 0, 0), "has a size of 0 x 1 cells"},
      {"map cells past end",
       [](ImageWriter& w) {
         w.map(1, 1, {{0, 0}});
       },
       patch(core::kSectionMap, 4, 2), "section MAP: record 0 extends past"},
      {"map size overflows",
       [](ImageWriter& w) {
         w.map(1, 1, {{0, 0}});
       },
       [](const ImageWriter& w, Bytes& b) {
         // The product of the two sizes wraps to 1 in 32 bits, exactly the one cell present. A
         // check that multiplied in 32 bits would accept this map.
         set_u32(b, section_offset(w, core::kSectionMap), 0x7FFFFFFF);
         set_u32(b, section_offset(w, core::kSectionMap) + 4, 0x7FFFFFFF);
       },
       "section MAP: record 0 extends past"},
      {"picture width 0 as 16 bits", [](ImageWriter& w) { w.picture(1, 1, {0}); },
       patch(core::kSectionBackgrnd, 0, 0x10000), "has a picture size of 65536 x 1"},
      {"picture data past end", [](ImageWriter& w) { w.picture(1, 1, {0}); },
       patch(core::kSectionBackgrnd, 8, 5), "section BACKGRND: record 0 extends past"},
      {"sprite of no phase", [](ImageWriter& w) { w.sprite({}); },
       patch(core::kSectionSprite, 0, 0), "has 0 phases and 1 directions"},
      {"sprite picture width 0", [](ImageWriter& w) { w.sprite({}); },
       patch(core::kSectionSprite, 12, 0x00200000), "picture size of 0 x 32"},
      {"sprite picture height above 32767", [](ImageWriter& w) { w.sprite({}); },
       patch(core::kSectionSprite, 12, 0x80000020), "picture size of 32 x 32768"},
      {"sprite with more pictures than bytes", [](ImageWriter& w) { w.sprite({}); },
       patch(core::kSectionSprite, 4, 0x40000000), "section SPRITE: record 0 extends past"},
      {"sprite picture past end", [](ImageWriter& w) { w.sprite({}); },
       patch(core::kSectionSprite, 32, 4), "section SPRITE: record 0 extends past"},
      {"sprite header past end", [](ImageWriter& w) { w.sprite({}); },
       table(core::kSectionSprite, 4, 2), "section SPRITE: record 1 extends past"},
      {"sound data past end", [](ImageWriter& w) { w.sound(8000, 1, 1, 8, {1}); },
       patch(core::kSectionSound, 0, 2), "section SOUND: record 0 extends past"},
      {"compressed sound without header", [](ImageWriter& w) { w.sound(8000, 2, 1, 4, {1}); },
       intact, "wave-format header longer than its 1 bytes"},
      {"compressed sound header extra past data",
       [](ImageWriter& w) { w.sound(8000, 2, 1, 4, Bytes(20, 0)); },
       [](const ImageWriter& w, Bytes& b) {
         // The sound record has 12 bytes before its data, and the extra size sits at byte 16 of
         // the wave-format header. With 3 extra bytes the header needs 18 + 3 = 21 bytes, one more
         // than the 20 stored.
         b[section_offset(w, core::kSectionSound) + 12 + 16] = 3;
       },
       "wave-format header longer than its 20 bytes"},
      {"music past end",
       [](ImageWriter& w) {
         w.music({1, 2});
       },
       patch(core::kSectionMusic, 0, 3), "section MUSIC: record 0 extends past"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ImageWriter w;
    c.build(w);
    Bytes bytes = w.bytes();
    c.damage(w, bytes);
    core::ProgramImage image;
    core::Problem problem;
    EXPECT_FALSE(check(bytes, image, problem));
    EXPECT_NE(std::string(problem.text).find(c.expected), std::string::npos) << problem.text;
    // Problem texts must stay on one line, whatever the fault.
    EXPECT_EQ(std::string(problem.text).find('\n'), std::string::npos);
  }
}

// Starts at zero bytes and ends one byte short of the full image. The last step holds only if the
// final byte belongs to some section, so trailing padding added by the writer would break this
// test.
TEST(CheckImage, EveryTruncationOfAFullImageIsRejected) {
  Bytes full = rich_image().bytes();
  for (size_t n = 0; n < full.size(); ++n) {
    Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    core::ProgramImage image;
    core::Problem problem;
    EXPECT_FALSE(check(part, image, problem)) << n;
  }
}

// Little ELF-like bytes, then the image and a trailer.
Bytes carrier(const Bytes& image, uint32_t offset_shift = 0, uint32_t size_shift = 0) {
  // The image begins at offset 100. The trailer takes 16 bytes: an 8-byte magic, then offset and
  // size as u32. The shifts falsify only these two numbers, leaving the image itself intact.
  Bytes file{0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
  file.resize(100, 0);
  uint32_t offset = static_cast<uint32_t>(file.size());
  fixture::put_bytes(file, image);
  file.insert(file.end(), core::kTrailerMagic, core::kTrailerMagic + 8);
  fixture::put_u32(file, offset + offset_shift);
  fixture::put_u32(file, static_cast<uint32_t>(image.size()) + size_shift);
  return file;
}

// A minimal PE file whose second section is `name`, holding image.
Bytes pe_file(const Bytes& image, const char* name, uint32_t virtual_size) {
  // The u32 at 0x3C leads to the PE signature at 0x80. After 4 signature bytes, 20 COFF bytes and
  // 8 optional header bytes, the section table starts at 0xA0; its two 40-byte entries end at
  // 0xF0, below the raw data at 0x200.
  Bytes file(0x80, 0);
  file[0] = 'M';
  file[1] = 'Z';
  fixture::set_u32(file, 0x3C, 0x80);
  const uint8_t signature[] = {'P', 'E', 0, 0};
  file.insert(file.end(), signature, signature + 4);
  Bytes coff(20, 0);
  coff[2] = 2;   // two sections
  coff[16] = 8;  // optional header of 8 bytes
  fixture::put_bytes(file, coff);
  file.resize(file.size() + 8, 0);
  uint32_t raw_start = 0x200;
  // Rounds up to whole 0x200-byte units, so an image of 600 bytes would occupy 1024.
  uint32_t raw_size = (static_cast<uint32_t>(image.size()) + 0x1FF) / 0x200 * 0x200;
  for (const char* section : {".text", name}) {
    Bytes entry(40, 0);
    // The name field has 8 bytes; a longer name would run into the virtual size stored behind it.
    std::memcpy(entry.data(), section, std::strlen(section));
    // Compares pointers, not characters: in the second round section is the very pointer passed as
    // name.
    bool ours = section == name;
    fixture::set_u32(entry, 8, ours ? virtual_size : 0);
    fixture::set_u32(entry, 16, ours ? raw_size : 0);
    fixture::set_u32(entry, 20, ours ? raw_start : 0);
    fixture::put_bytes(file, entry);
  }
  file.resize(raw_start, 0);
  fixture::put_bytes(file, image);
  file.resize(raw_start + raw_size, 0);
  return file;
}

// Without a virtual size the search can only report the padded raw size, so the checker must also
// accept an image followed by zero bytes.
TEST(FindImage, FindsTheImageInEveryCarrier) {
  Bytes image = rich_image().bytes();
  struct Case {
    const char* name;
    Bytes file;
    size_t offset;
    size_t size;
  };
  uint32_t padded = (static_cast<uint32_t>(image.size()) + 0x1FF) / 0x200 * 0x200;
  const Case cases[] = {
      {"raw", image, 0, image.size()},
      {"linux executable", carrier(image), 100, image.size()},
      {"windows executable", pe_file(image, ".vorprg", static_cast<uint32_t>(image.size())), 0x200,
       image.size()},
      {"windows executable without virtual size", pe_file(image, ".vorprg", 0), 0x200, padded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t* start = nullptr;
    size_t size = 0;
    core::Problem problem;
    ASSERT_TRUE(core::find_image(c.file.data(), c.file.size(), start, size, problem))
        << problem.text;
    // The result points into the caller's buffer, so it is usable only while that buffer lives.
    EXPECT_EQ(start, c.file.data() + c.offset);
    EXPECT_EQ(size, c.size);
    core::ProgramImage checked;
    EXPECT_TRUE(core::check_image(start, size, checked, problem)) << problem.text;
  }
}

TEST(FindImage, RejectsCarriersThatHoldNoImage) {
  Bytes image = rich_image().bytes();
  Bytes bad_pe = pe_file(image, ".vorprg", 0);
  // The section table at 0x80 + 24 + 8, then one entry of 40 bytes, then the raw data offset at
  // byte 20 of the second entry.
  fixture::set_u32(bad_pe, 0x80 + 24 + 8 + 40 + 20, 0x10000);  // raw data beyond the file
  // The zero at 0x3C sends the search for the PE signature back to offset 0, where it meets MZ
  // instead.
  Bytes no_pe_header(100, 0);
  no_pe_header[0] = 'M';
  no_pe_header[1] = 'Z';
  // A size one too large ends inside the trailer, still within the file, and must be refused all
  // the same. The shifted offset wraps to 0xFFFFFF64; adding the size in 32 bits would wrap again
  // to a position inside the file, so the bounds check must not overflow.
  const std::pair<Bytes, const char*> cases[] = {
      {carrier(image, 0, 1), "the carried program image lies outside the file"},
      {carrier(image, 0xFFFFFF00u, 0), "the carried program image lies outside the file"},
      {pe_file(image, ".data", 0), "has no .vorprg section"},
      {bad_pe, "the .vorprg section extends past the end of the file"},
      {no_pe_header, "no PE header"},
      {Bytes{'M', 'Z', 0}, "truncated Windows executable"},
      {Bytes{0x7F, 'E', 'L', 'F', 2, 1}, "the executable carries no program image"},
  };
  for (const auto& [file, expected] : cases) {
    SCOPED_TRACE(expected);
    // Sized exactly, as in check, to expose overreads; no case here is empty, so memcpy needs no
    // guard.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
    std::memcpy(copy.get(), file.data(), file.size());
    const uint8_t* start;
    size_t size;
    core::Problem problem;
    EXPECT_FALSE(core::find_image(copy.get(), file.size(), start, size, problem));
    EXPECT_NE(std::string(problem.text).find(expected), std::string::npos) << problem.text;
  }
}

// Owns a file on disk and removes it on destruction. Do not copy an object: the first copy
// destroyed would delete the file under the others.
struct TempFile {
  std::string path;
  explicit TempFile(const Bytes& bytes) {
    // Must be a writable array, because mkstemp replaces the X characters in place; path is taken
    // only afterwards.
    char name[] = "/tmp/vorlin-image-test-XXXXXX";
    int fd = mkstemp(name);
    path = name;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  ~TempFile() { unlink(path.c_str()); }
};

TEST(MapFile, MapsFilesAndExplainsFailures) {
  Bytes bytes = rich_image().bytes();
  TempFile file(bytes);
  core::MappedFile mapped;
  core::Problem problem;
  ASSERT_TRUE(core::map_file(file.path.c_str(), mapped, problem)) << problem.text;
  ASSERT_EQ(mapped.size, bytes.size());
  EXPECT_EQ(std::memcmp(mapped.data, bytes.data(), bytes.size()), 0);

  EXPECT_FALSE(core::map_file("/nonexistent/program.vor", mapped, problem));
  EXPECT_STREQ(problem.text, "cannot open: No such file or directory");
  // A directory exists and can be opened for reading, so it needs a check of its own beyond the
  // failure to open.
  EXPECT_FALSE(core::map_file("/tmp", mapped, problem));
  EXPECT_STREQ(problem.text, "not a regular file");
}

// A bare image is valid input for find_image but has no trailer, so it does not count as carried.
// A file that cannot be opened gives false too, with no reason reported.
TEST(CarriesImage, ReadsOnlyTheTrailer) {
  Bytes image = rich_image().bytes();
  TempFile with(carrier(image));
  TempFile without(image);
  EXPECT_TRUE(core::carries_image(with.path.c_str()));
  EXPECT_FALSE(core::carries_image(without.path.c_str()));
  EXPECT_FALSE(core::carries_image("/nonexistent"));
}

}  // namespace
