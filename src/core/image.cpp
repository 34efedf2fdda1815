/*
 * Finds a program image within a file's bytes and checks its structure before it is handed out.
 * map_file supplies the bytes, find_image narrows them to the image, and check_image lays out the
 * sections and walks their records. Nothing is copied out of the mapping except the section
 * entries, so the bytes must stay mapped while the image is in use. A failing step puts its reason
 * into the caller's Problem and returns false. carries_image stands apart and reads only a file's
 * tail.
 */
#include "core/image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace core {

using core::fail;
using core::Problem;

ProgramImage g_image;

namespace {

// Reads through one section; take() refuses to step past its end.
struct Cursor {
  // Both position and end count from base, the start of the image, not from the start of the
  // section; position never passes end.
  const uint8_t* base;
  uint64_t position;
  uint64_t end;

  bool take(uint64_t n, const uint8_t*& at) {
    // Comparing with the room left cannot wrap, whereas position + n could for a huge n. A refusal
    // leaves the cursor and at unchanged.
    if (n > end - position) return false;
    at = base + position;
    position += n;
    return true;
  }
  uint64_t left() const { return end - position; }
};

// Walks the `count` records of a section with `record(cursor, index)`, which
// returns false with the problem set. The section name prefixes the problem.
template <typename Record>
bool walk_records(const ProgramImage& image, int section, Problem& problem, Record record) {
  // check_image has already fitted every section inside the image, so the cursor's end never lies
  // past the data.
  Cursor cursor{image.data, image.offsets[section],
                uint64_t{image.offsets[section]} + image.section_size(section)};
  uint32_t count = image.section_count(section);
  for (uint32_t i = 0; i < count; ++i) {
    // The record writes only the tail of the message, such as "has a size of 0 x 5 cells"; the
    // section and record number are put before it here.
    Problem inner;
    if (!record(cursor, i, inner))
      return fail(problem, "section %s: record %u %s", kSectionNames[section], i, inner.text);
  }
  return true;
}

// A {u32 n, n bytes} field.
bool take_sized(Cursor& cursor, const uint8_t*& bytes, uint32_t& n) {
  // A count of 0 is valid and takes no further bytes. If the count fits but its bytes do not, the
  // cursor stays behind the count, so callers stop at the first failure.
  const uint8_t* at;
  if (!cursor.take(4, at)) return false;
  n = read_u32(at);
  return cursor.take(n, bytes);
}

constexpr const char* kPastEnd = "extends past the end of the section";

// Each language block repeats the whole set of texts: 2 blocks of 3 texts are twice an 8-byte
// block header and three sized fields.
bool check_texts(const ProgramImage& image, Problem& problem) {
  uint32_t texts = image.section_count(kSectionText);
  uint32_t blocks = image.entries[kSectionText].extra[1];
  // Without this test the loop below would not run, and the claimed texts would pass unchecked.
  if (texts > 0 && blocks == 0)
    return fail(problem, "section TEXT: %u texts but no language block", texts);
  Cursor cursor{image.data, image.offsets[kSectionText],
                uint64_t{image.offsets[kSectionText]} + image.section_size(kSectionText)};
  for (uint32_t b = 0; b < blocks; ++b) {
    const uint8_t* at;
    if (!cursor.take(8, at))
      return fail(problem, "section TEXT: language block %u %s", b, kPastEnd);
    for (uint32_t t = 0; t < texts; ++t) {
      uint32_t n;
      if (!take_sized(cursor, at, n))
        return fail(problem, "section TEXT: text %u of language block %u %s", t, b, kPastEnd);
    }
  }
  return true;
}

bool check_sized_records(const ProgramImage& image, int section, Problem& problem) {
  return walk_records(image, section, problem, [](Cursor& cursor, uint32_t, Problem& inner) {
    const uint8_t* bytes;
    uint32_t n;
    return take_sized(cursor, bytes, n) || fail(inner, "%s", kPastEnd);
  });
}

bool check_maps(const ProgramImage& image, Problem& problem) {
  return walk_records(image, kSectionMap, problem, [](Cursor& cursor, uint32_t, Problem& inner) {
    const uint8_t* at;
    if (!cursor.take(8, at)) return fail(inner, "%s", kPastEnd);
    int32_t width = read_i32(at), height = read_i32(at + 4);
    if (width < 1 || height < 1) return fail(inner, "has a size of %d x %d cells", width, height);
    uint64_t cells = uint64_t(width) * uint64_t(height);
    // The division comes first because cells * 8 can exceed 64 bits for the largest sizes. A map
    // of 3 x 2 cells needs 48 bytes.
    if (cells > cursor.left() / 8 || !cursor.take(cells * 8, at))
      return fail(inner, "%s", kPastEnd);
    return true;
  });
}

// Only the low 16 bits count, taken as signed: 40000 becomes -25536 and is refused, as is 65536,
// which becomes 0.
bool picture_size_ok(int32_t width, int32_t height) {
  return static_cast<int16_t>(width) >= 1 && static_cast<int16_t>(height) >= 1;
}

bool check_pictures(const ProgramImage& image, Problem& problem) {
  return walk_records(image, kSectionBackgrnd, problem,
                      [](Cursor& cursor, uint32_t, Problem& inner) {
                        const uint8_t* at;
                        uint32_t n;
                        if (!cursor.take(8, at)) return fail(inner, "%s", kPastEnd);
                        int32_t width = read_i32(at), height = read_i32(at + 4);
                        if (!picture_size_ok(width, height))
                          return fail(inner, "has a picture size of %d x %d", width, height);
                        return take_sized(cursor, at, n) || fail(inner, "%s", kPastEnd);
                      });
}

bool check_sprites(const ProgramImage& image, Problem& problem) {
  return walk_records(image, kSectionSprite, problem, [](Cursor& cursor, uint32_t, Problem& inner) {
    const uint8_t* header;
    if (!cursor.take(kSpriteHeaderSize, header)) return fail(inner, "%s", kPastEnd);
    int32_t phases = read_i32(header), directions = read_i32(header + 4);
    uint16_t width = read_u16(header + 12), height = read_u16(header + 14);
    // Must precede the unsigned product below, where -1 phases and -1 directions would wrap to a
    // single picture.
    if (phases < 1 || directions < 1)
      return fail(inner, "has %d phases and %d directions", phases, directions);
    if (!picture_size_ok(width, height))
      return fail(inner, "has a picture size of %u x %u", width, height);
    uint64_t pictures = uint64_t(phases) * uint64_t(directions);
    // Each picture has at least its 4-byte count, so 8 phases in 4 directions need 128 bytes or
    // more. Refusing here keeps an absurd count from driving the loop.
    if (pictures > cursor.left() / 4) return fail(inner, "%s", kPastEnd);
    for (uint64_t p = 0; p < pictures; ++p) {
      const uint8_t* bytes;
      uint32_t n;
      if (!take_sized(cursor, bytes, n)) return fail(inner, "%s", kPastEnd);
    }
    return true;
  });
}

bool check_sounds(const ProgramImage& image, Problem& problem) {
  return walk_records(image, kSectionSound, problem, [](Cursor& cursor, uint32_t, Problem& inner) {
    const uint8_t* header;
    const uint8_t* data;
    if (!cursor.take(12, header)) return fail(inner, "%s", kPastEnd);
    uint32_t n = read_u32(header);
    if (!cursor.take(n, data)) return fail(inner, "%s", kPastEnd);
    // A compressed format starts with its wave-format header and extra bytes.
    constexpr uint32_t kWaveFormatHeader = 18;
    // The test of n against 18 must stand first, since it keeps the read of the extra-byte count
    // at offset 16 inside the data. With 32 extra bytes, n must be at least 50.
    if (read_u16(header + 8) != 1 &&
        (n < kWaveFormatHeader || kWaveFormatHeader + read_u16(data + 16) > n))
      return fail(inner, "has a wave-format header longer than its %u bytes of data", n);
    return true;
  });
}

// Section contents whose element count fixes their size.
bool check_counted(const ProgramImage& image, int section, uint32_t element_size,
                   Problem& problem) {
  // Multiplied in 64 bits: 536,870,912 doubles need 2^32 bytes, which would wrap to 0 in 32 bits
  // and pass.
  uint64_t needed = uint64_t(image.section_count(section)) * element_size;
  if (needed > image.section_size(section))
    return fail(problem, "section %s: %u elements need %llu bytes but the section has %u",
                kSectionNames[section], image.section_count(section),
                static_cast<unsigned long long>(needed), image.section_size(section));
  return true;
}

}  // namespace

bool check_image(const uint8_t* data, size_t size, ProgramImage& image, Problem& problem) {
  if (size < kMinImageSize)
    return fail(problem, "the program image has %zu bytes, fewer than %u", size, kMinImageSize);
  // Below this limit the size and every section offset fit in 32 bits, so the narrowing casts
  // further down lose nothing.
  if (size > 0x7FFFFFFF) return fail(problem, "the program image is larger than 2 GiB");
  uint32_t magic = read_u32(data);
  if (magic != kMagicVor && magic != kMagicRel)
    return fail(problem, "not a program image (unknown magic or version)");

  // Filled apart from the caller's image, which is therefore left untouched when a check fails.
  ProgramImage checked;
  checked.data = data;
  checked.size = static_cast<uint32_t>(size);
  // The flag is only recorded here; the checks below read counts and lengths in the same way under
  // either magic.
  checked.scrambled = magic == kMagicRel;
  uint32_t data_offset = read_u32(data + 8);
  if (uint64_t{kStandardDataOffset} > size)
    return fail(problem, "the section table extends past the end of the image");
  if (data_offset < kStandardDataOffset || data_offset > size)
    return fail(problem, "the data offset %u lies outside %u to %zu", data_offset,
                kStandardDataOffset, size);
  // Sections lie back to back in table order, so offsets follow from the sizes: starting at 1000,
  // sizes of 50, 0 and 30 give 1000, 1050 and 1050.
  uint64_t offset = data_offset;
  for (int i = 0; i < kSectionCount; ++i) {
    // Copied rather than read through a pointer, because the image may start at any address within
    // the file and so may be unaligned.
    std::memcpy(&checked.entries[i], data + sizeof(ImageHeader) + i * sizeof(SectionEntry),
                sizeof(SectionEntry));
    uint32_t section_size = checked.entries[i].size;
    // offset never exceeds size, so the subtraction cannot wrap.
    if (section_size > size - offset)
      return fail(problem, "section %s (%u bytes at %llu) extends past the end of the image",
                  kSectionNames[i], section_size, static_cast<unsigned long long>(offset));
    checked.offsets[i] = static_cast<uint32_t>(offset);
    offset += section_size;
  }

  // Runs only after the loop has set every offset, which the walks depend on. The chain stops at
  // the first failure, so problem holds that one's reason.
  bool ok = check_counted(checked, kSectionGlobal, sizeof(ProgramItem), problem) &&
            check_counted(checked, kSectionLocal, sizeof(ProgramItem), problem) &&
            check_counted(checked, kSectionProgram, sizeof(ProgramItem), problem) &&
            check_counted(checked, kSectionReal, sizeof(double), problem) &&
            check_counted(checked, kSectionBool, 1, problem) && check_texts(checked, problem) &&
            check_sized_records(checked, kSectionPicture, problem) &&
            check_maps(checked, problem) && check_pictures(checked, problem) &&
            check_sprites(checked, problem) && check_sounds(checked, problem) &&
            check_sized_records(checked, kSectionMusic, problem);
  if (ok) image = checked;
  return ok;
}

namespace {

bool find_pe_section(const uint8_t* file, size_t file_size, const uint8_t*& start, size_t& size,
                     Problem& problem) {
  constexpr size_t kCoffHeader = 20, kSectionHeader = 40;
  // The offset of the PE header occupies bytes 60 to 63, so a shorter file cannot be read even
  // that far.
  if (file_size < 64) return fail(problem, "truncated Windows executable");
  uint64_t pe = read_u32(file + 0x3C);
  if (pe + 4 + kCoffHeader > file_size || std::memcmp(file + pe, "PE\0\0", 4) != 0)
    return fail(problem, "not a valid Windows executable (no PE header)");
  uint32_t sections = read_u16(file + pe + 4 + 2);
  // The section table follows the optional header, whose size is at byte 16 of the COFF header.
  // With the PE header at 128 and an optional header of 240 bytes, the table starts at 128 + 24 +
  // 240 = 392.
  uint64_t table = pe + 4 + kCoffHeader + read_u16(file + pe + 4 + 16);
  if (table + uint64_t{sections} * kSectionHeader > file_size)
    return fail(problem, "the PE section table extends past the end of the file");
  for (uint32_t i = 0; i < sections; ++i) {
    const uint8_t* entry = file + table + i * kSectionHeader;
    if (std::memcmp(entry, kPeSectionName, sizeof kPeSectionName) != 0) continue;
    uint32_t virtual_size = read_u32(entry + 8);
    uint32_t raw_size = read_u32(entry + 16);
    uint64_t raw_start = read_u32(entry + 20);
    if (raw_start + raw_size > file_size)
      return fail(problem, "the .vorprg section extends past the end of the file");
    // The raw data is padded to the file alignment; the virtual size is exact.
    start = file + raw_start;
    // A virtual size of 1000 in 1024 raw bytes gives 1000. A virtual size of 0, or one not below
    // the raw size, gives the raw size, so the result stays within the range checked above.
    size = virtual_size != 0 && virtual_size < raw_size ? virtual_size : raw_size;
    return true;
  }
  return fail(problem, "the Windows executable has no .vorprg section");
}

bool has_trailer(const uint8_t* tail) {
  return std::memcmp(tail, kTrailerMagic, sizeof kTrailerMagic) == 0;
}

}  // namespace

bool find_image(const uint8_t* file, size_t file_size, const uint8_t*& start, size_t& size,
                Problem& problem) {
  // The trailer is looked for first because the carrying file may itself be an executable, which
  // the tests below would search for a section or refuse.
  if (file_size >= sizeof(CarrierTrailer) &&
      has_trailer(file + file_size - sizeof(CarrierTrailer))) {
    const uint8_t* trailer = file + file_size - sizeof(CarrierTrailer);
    uint64_t offset = read_u32(trailer + 8), length = read_u32(trailer + 12);
    // Offset and length count from the start of the file, and the image may reach up to the
    // trailer but not into it. The 64-bit sum of two 32-bit values cannot wrap.
    if (offset + length > file_size - sizeof(CarrierTrailer))
      return fail(problem, "the carried program image lies outside the file");
    start = file + offset;
    size = length;
    return true;
  }
  if (file_size >= 2 && file[0] == 'M' && file[1] == 'Z')
    return find_pe_section(file, file_size, start, size, problem);
  if (file_size >= 4 && std::memcmp(file,
                                    "\x7F"
                                    "ELF",
                                    4) == 0)
    return fail(problem, "the executable carries no program image");
  // Anything else is taken to be a bare image; check_image then decides by its magic.
  start = file;
  size = file_size;
  return true;
}

// On success the mapping is left in place for the caller, and file is meaningful only after a true
// return.
bool map_file(const char* path, MappedFile& file, Problem& problem) {
  // Without O_NONBLOCK a named pipe would block the open until a writer
  // came; its kind is looked at first, and mapping ignores the flag.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(problem, "cannot open: %s", std::strerror(errno));
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return fail(problem, "not a regular file");
  }
  file.size = static_cast<size_t>(info.st_size);
  file.data = nullptr;
  // mmap refuses a length of 0, so an empty file succeeds with null data and size 0, and rejecting
  // it is left to the later checks.
  if (file.size > 0) {
    void* mapped = mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      // Saved first, since close may overwrite errno.
      int error = errno;
      close(fd);
      return fail(problem, "cannot read: %s", std::strerror(error));
    }
    file.data = static_cast<const uint8_t*>(mapped);
  }
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  return true;
}

bool carries_image(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  uint8_t tail[sizeof(CarrierTrailer)];
  // The size test guards the pread, whose offset would otherwise be negative for a short file. A
  // short read counts as no trailer. True means only that the trailer's magic is present; its
  // offset and length are checked in find_image.
  bool found = fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(sizeof tail) &&
               pread(fd, tail, sizeof tail, info.st_size - static_cast<off_t>(sizeof tail)) ==
                   static_cast<ssize_t>(sizeof tail) &&
               has_trailer(tail);
  close(fd);
  return found;
}

}  // namespace core
