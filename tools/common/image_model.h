// A program image held as plain records, one member per section, so that the
// builder can fill it and the dumper can read it. Writing a model and reading
// the bytes back gives the same model, and every field of the file has a
// place here, so that an image read from disk can be written again unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/image_format.h"

namespace tools {

using Bytes = std::vector<uint8_t>;

// The item sections in the order they are stored.
constexpr int kItemSections[3] = {core::kSectionGlobal, core::kSectionLocal, core::kSectionProgram};
inline int item_slot(int section) { return section - core::kSectionGlobal; }

struct LanguageBlock {
  int32_t id = 9;
  int32_t code_page = 1252;
};

struct MapRecord {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<std::array<int32_t, 2>> cells;  // {icon index, cell value}, stored order
};

struct PictureRecord {
  int32_t width = 0;
  int32_t height = 0;
  Bytes data;  // codec bytes
};

struct SpriteRecord {
  int32_t phases = 1;
  int32_t directions = 1;
  int32_t rest = 1;
  uint16_t width = 32;
  uint16_t height = 32;
  int32_t delay = 55;
  int32_t level = 0;
  uint64_t steps_bits = 0;      // the f64 steps per cell, bit for bit
  std::vector<Bytes> pictures;  // phases x directions codec streams
};

struct SoundRecord {
  int32_t rate = 22050;
  uint16_t tag = 1;
  uint8_t channels = 1;
  uint8_t bits = 16;
  Bytes data;
};

// A section the run-time does not read, kept as its bytes.
struct RawSection {
  uint32_t count = 0;
  Bytes data;
};

struct ImageModel {
  bool scrambled = false;  // "REL"
  uint16_t editor_version = core::kEditorVersion;
  uint16_t reserved = 0;
  uint32_t entry_count = core::kSectionCount;
  Bytes gap;       // between the section table and the first section's data
  Bytes trailing;  // after the last section

  std::array<std::array<uint32_t, 4>, core::kSectionCount> extras{};
  std::array<std::string, core::kSectionCount> names;  // as stored, padding removed
  std::array<Bytes, core::kSectionCount> slack;        // bytes after a section's last element

  RawSection import, klass, struc, palette;
  std::array<std::vector<core::ProgramItem>, 3> items;  // GLOBAL, LOCAL, PROGRAM

  std::vector<uint64_t> reals;  // bits of each double
  std::vector<LanguageBlock> languages;
  std::vector<std::vector<std::string>> texts;  // texts[number][block], unscrambled bytes
  std::vector<uint8_t> bools;
  std::vector<Bytes> icons;  // codec bytes of each PICTURE record
  std::vector<MapRecord> maps;
  std::vector<PictureRecord> pictures;
  std::vector<SpriteRecord> sprites;
  std::vector<SoundRecord> sounds;
  std::vector<Bytes> music;

  // The extra words the builder writes when none are given.
  void set_default_extras();

  // The entries of a data section (REAL, TEXT, BOOL and the media
  // sections) that items refer to by index; 0 for the other sections.
  int32_t pool_size(int32_t section) const;
};

// The image file of a model.
Bytes write_image(const ImageModel& model);

// Reads an image, checking every length against the bytes that hold it. On
// failure returns false and says what is wrong in error.
bool read_image(const uint8_t* data, size_t size, ImageModel& model, std::string& error);

// The IMPORT section of a list of names: u8 length, then the characters.
RawSection import_section(const std::vector<std::string>& names);

}  // namespace tools
