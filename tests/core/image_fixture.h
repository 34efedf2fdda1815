// Writes program images byte by byte for tests, straight from the format.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/image_format.h"
#include "core/memory.h"
#include "values/globals.h"
#include "values/language.h"

namespace fixture {

using Bytes = std::vector<uint8_t>;

// Shifting puts the lowest byte first whatever the byte order of the host.
inline void put_u32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void put_u16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies the double as it lies in memory, so unlike the integer writers it gives the low byte
// first only on a little-endian host.
inline void put_f64(Bytes& out, double v) {
  uint8_t b[8];
  std::memcpy(b, &v, 8);
  out.insert(out.end(), b, b + 8);
}
inline void put_bytes(Bytes& out, const Bytes& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void put_sized(Bytes& out, const Bytes& bytes) {
  put_u32(out, static_cast<uint32_t>(bytes.size()));
  put_bytes(out, bytes);
}

// The defaults describe a sprite with a single picture. The picture list is written as it stands
// and is not checked against phases and directions, so a test that raises those has to fill the
// list to match.
struct SpriteRecord {
  int32_t phases = 1, directions = 1, rest_phases = 1;
  uint16_t width = 32, height = 32;
  int32_t delay = 55, level = 1000;
  double steps = 8.0;
  std::vector<Bytes> pictures{Bytes{1, 2, 3}};
};

// Collects the bytes, the count and the extra words of each section separately, so sections may be
// filled in any order; bytes() joins them at the end. Set rel before adding texts: language()
// scrambles them as they are added, while the header reads rel only in bytes().
struct ImageWriter {
  Bytes data[core::kSectionCount];
  uint32_t count[core::kSectionCount] = {};
  uint32_t extra[core::kSectionCount][4] = {};
  bool rel = false;
  uint8_t version = 1;

  void real(double v) {
    put_f64(data[core::kSectionReal], v);
    ++count[core::kSectionReal];
  }
  void logic(uint8_t v) {
    data[core::kSectionBool].push_back(v);
    ++count[core::kSectionBool];
  }
  // One language block; every block must hold the same number of texts.
  void language(int32_t id, const std::vector<std::string>& texts, int32_t code_page = 1252) {
    Bytes& out = data[core::kSectionText];
    put_u32(out, static_cast<uint32_t>(id));
    put_u32(out, static_cast<uint32_t>(code_page));
    for (const std::string& t : texts) {
      put_u32(out, static_cast<uint32_t>(t.size()));
      for (char c : t) {
        uint8_t b = static_cast<uint8_t>(c);
        out.push_back(rel ? core::scramble_text_byte(b) : b);
      }
    }
    // The count is the number of texts in one language, so it is assigned, not added up; the
    // second extra word counts the languages. Two blocks of three texts give 3 and 2.
    count[core::kSectionText] = static_cast<uint32_t>(texts.size());
    ++extra[core::kSectionText][1];
  }
  void icon(const Bytes& codec) {
    put_sized(data[core::kSectionPicture], codec);
    ++count[core::kSectionPicture];
  }
  // cells: {icon index, parameter} row by row.
  void map(int32_t width, int32_t height, const std::vector<std::pair<int32_t, uint32_t>>& cells) {
    // Nothing compares the number of cells with width x height, so the caller has to pass matching
    // values.
    Bytes& out = data[core::kSectionMap];
    put_u32(out, static_cast<uint32_t>(width));
    put_u32(out, static_cast<uint32_t>(height));
    for (auto [icon, param] : cells) {
      put_u32(out, static_cast<uint32_t>(icon));
      put_u32(out, param);
    }
    ++count[core::kSectionMap];
  }
  void picture(int32_t width, int32_t height, const Bytes& codec) {
    Bytes& out = data[core::kSectionBackgrnd];
    put_u32(out, static_cast<uint32_t>(width));
    put_u32(out, static_cast<uint32_t>(height));
    put_sized(out, codec);
    ++count[core::kSectionBackgrnd];
  }
  void sprite(const SpriteRecord& s) {
    Bytes& out = data[core::kSectionSprite];
    put_u32(out, static_cast<uint32_t>(s.phases));
    put_u32(out, static_cast<uint32_t>(s.directions));
    put_u32(out, static_cast<uint32_t>(s.rest_phases));
    put_u16(out, s.width);
    put_u16(out, s.height);
    put_u32(out, static_cast<uint32_t>(s.delay));
    put_u32(out, static_cast<uint32_t>(s.level));
    put_f64(out, s.steps);
    for (const Bytes& p : s.pictures) put_sized(out, p);
    ++count[core::kSectionSprite];
  }
  void sound(int32_t rate, uint16_t tag, uint8_t channels, uint8_t bits, const Bytes& bytes) {
    Bytes& out = data[core::kSectionSound];
    // The size stands apart from the sound's bytes, with the rate, tag, channels and bits between
    // them, which is why put_sized does not fit here.
    put_u32(out, static_cast<uint32_t>(bytes.size()));
    put_u32(out, static_cast<uint32_t>(rate));
    put_u16(out, tag);
    out.push_back(channels);
    out.push_back(bits);
    put_bytes(out, bytes);
    ++count[core::kSectionSound];
  }
  void music(const Bytes& midi) {
    put_sized(data[core::kSectionMusic], midi);
    ++count[core::kSectionMusic];
  }
  void item(int section, const core::ProgramItem& item) {
    // Takes the item's memory as it is, so the layout of core::ProgramItem has to be the layout in
    // the image.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&item);
    data[section].insert(data[section].end(), p, p + sizeof item);
    ++count[section];
  }

  Bytes bytes() const {
    // The fixed part takes 16 bytes and each table entry 32: size, count, name and four extra
    // words. No padding is written before the data, so core::kStandardDataOffset must equal 16 +
    // 32 x core::kSectionCount.
    Bytes out{static_cast<uint8_t>(rel ? 'R' : 'V'), static_cast<uint8_t>(rel ? 'E' : 'O'),
              static_cast<uint8_t>(rel ? 'L' : 'R'), version};
    put_u16(out, core::kEditorVersion);
    put_u16(out, 0);
    put_u32(out, core::kStandardDataOffset);
    put_u32(out, core::kSectionCount);
    for (int i = 0; i < core::kSectionCount; ++i) {
      put_u32(out, static_cast<uint32_t>(data[i].size()));
      put_u32(out, count[i]);
      char name[8];
      // The name is filled up with spaces and has no closing zero. It must not be longer than the
      // eight bytes of the buffer.
      std::memset(name, ' ', 8);
      std::memcpy(name, core::kSectionNames[i], std::strlen(core::kSectionNames[i]));
      out.insert(out.end(), name, name + 8);
      for (uint32_t e : extra[i]) put_u32(out, e);
    }
    for (const Bytes& d : data) put_bytes(out, d);
    return out;
  }
};

// Offset of a section's data in an image written by ImageWriter.
inline size_t section_offset(const ImageWriter& writer, int section) {
  // Holds because bytes() writes the sections in index order without gaps. Adding to an earlier
  // section afterwards moves the offset.
  size_t offset = core::kStandardDataOffset;
  for (int i = 0; i < section; ++i) offset += writer.data[i].size();
  return offset;
}

// Overwrites four bytes in place, in the byte order of put_u32; at + 3 must lie inside the image.
inline void set_u32(Bytes& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace fixture
