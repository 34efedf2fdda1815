/*
 * Converts between an image's bytes and an ImageModel. read_image checks the header, works out
 * from the section table where each section starts, and hands each one to read_section through a
 * Reader limited to its bytes. write_image collects one SectionData per section, then writes
 * header, table, gap, sections and trailing bytes in turn. Bytes that no record accounts for are
 * kept in gap, slack and trailing so that writing can put them back. A change to a record's layout
 * has to be made in its writer and in read_section alike.
 */
#include "common/image_model.h"

#include <cstdio>
#include <cstring>

#include "core/image.h"

using namespace core;

namespace tools {
namespace {

using core::ProgramItem;

// Wider values are split into halves, low half first, so the output is little-endian whatever the
// host's byte order: u32(0x01020304) appends 04 03 02 01. The output vector is held by reference
// and must outlive the writer.
class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out) {}
  void u8(uint8_t v) { out_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void u64(uint64_t v) {
    u32(static_cast<uint32_t>(v));
    u32(static_cast<uint32_t>(v >> 32));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void bytes(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void bytes(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
  // A u32 length, then the bytes.
  void sized(const Bytes& b) {
    u32(static_cast<uint32_t>(b.size()));
    bytes(b);
  }

 private:
  Bytes& out_;
};

// One section's data with its element count.
struct SectionData {
  uint32_t count = 0;
  Bytes data;
};

// A section of records, each written by put; the count is the records'.
template <typename Record, typename Put>
void write_records(const std::vector<Record>& records, SectionData& s, Put put) {
  Writer w(s.data);
  s.count = static_cast<uint32_t>(records.size());
  for (const Record& record : records) put(w, record);
}

// Eight 32-bit fields make 32 bytes per item. read_section takes them in the same order but sizes
// the section by sizeof(ProgramItem), so that struct must keep matching what is written here.
void write_item(Writer& w, const ProgramItem& item) {
  w.u32(item.flags);
  w.i32(item.ref_section);
  w.i32(item.ref_index);
  w.i32(item.data_section);
  w.i32(item.data_index);
  w.i32(item.icon_index);
  w.i32(item.name_index);
  w.i32(item.function_id);
}

void write_map(Writer& w, const MapRecord& map) {
  w.i32(map.width);
  w.i32(map.height);
  // The number of cells is not written; the reader takes width times height, so cells must hold
  // just that many. A map of 3 by 2 takes 8 + 6 * 8 = 56 bytes.
  for (const auto& cell : map.cells) {
    w.i32(cell[0]);
    w.i32(cell[1]);
  }
}

void write_picture(Writer& w, const PictureRecord& p) {
  w.i32(p.width);
  w.i32(p.height);
  w.sized(p.data);
}

// The header takes 3 * 4 + 2 * 2 + 2 * 4 + 8 = 32 bytes. The number of pictures is not written:
// the reader takes phases times directions, so pictures must have just that many entries.
void write_sprite(Writer& w, const SpriteRecord& sp) {
  w.i32(sp.phases);
  w.i32(sp.directions);
  w.i32(sp.rest);
  w.u16(sp.width);
  w.u16(sp.height);
  w.i32(sp.delay);
  w.i32(sp.level);
  w.u64(sp.steps_bits);
  for (const Bytes& picture : sp.pictures) w.sized(picture);
}

// The length comes first, but the format fields stand between it and the data, so sized does not
// fit here.
void write_sound(Writer& w, const SoundRecord& snd) {
  w.u32(static_cast<uint32_t>(snd.data.size()));
  w.i32(snd.rate);
  w.u16(snd.tag);
  w.u8(snd.channels);
  w.u8(snd.bits);
  w.bytes(snd.data);
}

// The model groups strings by text, the section by language block: block 0 with its texts, then
// block 1. The number of blocks is not written here; the reader takes it from the text section's
// second extra.
void write_texts(const ImageModel& m, SectionData& s) {
  Writer w(s.data);
  s.count = static_cast<uint32_t>(m.texts.size());
  for (size_t block = 0; block < m.languages.size(); ++block) {
    w.i32(m.languages[block].id);
    w.i32(m.languages[block].code_page);
    for (const auto& text : m.texts) {
      const std::string empty;
      // A text with fewer strings than there are languages is written as empty in the remaining
      // blocks, because the reader expects count texts in each block.
      const std::string& t = block < text.size() ? text[block] : empty;
      w.u32(static_cast<uint32_t>(t.size()));
      for (char c : t) {
        uint8_t b = static_cast<uint8_t>(c);
        w.u8(m.scrambled ? core::scramble_text_byte(b) : b);
      }
    }
  }
}

// Bounds-checked little-endian reads over one section.
class Reader {
 public:
  Reader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  // n is 64 bits wide, so the sum with a 32-bit length cannot wrap round to a small value. The
  // read methods below do no checks of their own, so has must be asked first.
  bool has(uint64_t n) const { return pos_ + n <= size_; }
  uint32_t pos() const { return pos_; }
  uint32_t left() const { return size_ - pos_; }
  uint8_t u8() { return data_[pos_++]; }
  uint16_t u16() {
    uint16_t v = core::read_u16(data_ + pos_);
    pos_ += 2;
    return v;
  }
  uint32_t u32() {
    uint32_t v = core::read_u32(data_ + pos_);
    pos_ += 4;
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint64_t u64() {
    // The low half needs a statement of its own: within one expression the order of the two u32
    // calls would be unspecified.
    uint64_t lo = u32();
    return lo | static_cast<uint64_t>(u32()) << 32;
  }
  Bytes bytes(uint32_t n) {
    Bytes b(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return b;
  }
  Bytes rest() { return bytes(left()); }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t pos_ = 0;
};

// Returns false so that a caller can report and leave in one statement. Both numbers are passed as
// unsigned long long, so formats use %llu; one with fewer placeholders ignores the rest. A message
// is cut at 199 characters.
bool fail(std::string& error, const char* section, const char* format, uint64_t a = 0,
          uint64_t b = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  error = std::string("section ") + section + ": " + text;
  return false;
}

// Reads a u32-length-prefixed record body.
bool read_sized(Reader& r, Bytes& out, const char* section, uint32_t index, std::string& error) {
  if (!r.has(4)) return fail(error, section, "record %llu has no length", index);
  uint32_t n = r.u32();
  if (!r.has(n))
    return fail(error, section, "record %llu (%llu bytes) runs past the end of the section", index,
                n);
  out = r.bytes(n);
  return true;
}

// Texts of an image without language blocks take no bytes, so their count
// has no bound in the section's size; beyond this it is taken as damage.
constexpr uint32_t kMaxBlocklessTexts = 1u << 20;

// Fills the part of m that belongs to section s and leaves unread bytes in r, which read_image
// keeps as slack. count comes straight from the section table, so the cases that size a vector by
// it test it first. The text case needs m.extras and m.scrambled to be set already.
bool read_section(int s, Reader& r, uint32_t count, ImageModel& m, std::string& error) {
  const char* name = core::kSectionNames[s];
  // Each record of a media section takes at least its fixed header.
  auto records_fit = [&](uint64_t header) {
    // This is a lower bound that limits the resize; the loops still check each record. For 3
    // sounds at least 3 * 12 = 36 bytes must be left.
    if (r.has(header * count)) return true;
    return fail(error, name, "%llu records do not fit into %llu bytes", count, r.left());
  };
  auto need = [&](uint64_t per) {
    if (r.has(per * count)) return true;
    return fail(error, name, "%llu elements do not fit into %llu bytes", count, r.left());
  };
  switch (s) {
    case core::kSectionImport:
    case core::kSectionClass:
    case core::kSectionStruc:
    case core::kSectionPalette: {
      RawSection& raw = s == core::kSectionImport  ? m.import
                        : s == core::kSectionClass ? m.klass
                        : s == core::kSectionStruc ? m.struc
                                                   : m.palette;
      // These sections are kept as uninterpreted bytes. rest takes the whole section, so they have
      // no slack.
      raw.count = count;
      raw.data = r.rest();
      return true;
    }
    case core::kSectionGlobal:
    case core::kSectionLocal:
    case core::kSectionProgram: {
      if (!need(sizeof(ProgramItem))) return false;
      auto& items = m.items[item_slot(s)];
      items.resize(count);
      for (ProgramItem& item : items) {
        item.flags = r.u32();
        item.ref_section = r.i32();
        item.ref_index = r.i32();
        item.data_section = r.i32();
        item.data_index = r.i32();
        item.icon_index = r.i32();
        item.name_index = r.i32();
        item.function_id = r.i32();
      }
      return true;
    }
    case core::kSectionReal:
      if (!need(8)) return false;
      m.reals.resize(count);
      // The 64-bit patterns are taken without conversion, so writing them gives the same bytes and
      // comparing pools compares bits.
      for (uint64_t& v : m.reals) v = r.u64();
      return true;
    case core::kSectionBool:
      if (!need(1)) return false;
      m.bools = r.bytes(count);
      return true;
    case core::kSectionText: {
      uint32_t blocks = m.extras[s][1];
      // A block has at least its 8-byte header, so with 40 bytes left 5 blocks pass and 6 fail.
      // Dividing the bytes left avoids a product that could overflow.
      if (blocks > r.left() / 8)
        return fail(error, name, "%llu language blocks do not fit into %llu bytes", blocks,
                    r.left());
      // Each text takes at least a 4-byte length in a block. Without blocks nothing is stored per
      // text, and kMaxBlocklessTexts bounds the count further down.
      if (count > r.left() / 4 && blocks > 0)
        return fail(error, name, "%llu texts do not fit into %llu bytes", count, r.left());
      m.languages.resize(blocks);
      m.texts.assign(blocks > 0 ? count : 0, std::vector<std::string>(blocks));
      for (uint32_t b = 0; b < blocks; ++b) {
        if (!r.has(8)) return fail(error, name, "language block %llu has no header", b);
        m.languages[b].id = r.i32();
        m.languages[b].code_page = r.i32();
        for (uint32_t t = 0; t < count; ++t) {
          if (!r.has(4))
            return fail(error, name, "text %llu of language block %llu has no length", t, b);
          uint32_t n = r.u32();
          if (!r.has(n))
            return fail(error, name, "text %llu of language block %llu runs past the end", t, b);
          std::string& text = m.texts[t][b];
          text.resize(n);
          for (uint32_t i = 0; i < n; ++i) {
            uint8_t c = r.u8();
            text[i] = static_cast<char>(m.scrambled ? core::unscramble_text_byte(c) : c);
          }
        }
      }
      if (blocks == 0 && count > 0) {
        // Texts without a language block hold no bytes; the count alone is kept.
        if (count > kMaxBlocklessTexts)
          return fail(error, name, "%llu texts but no language block", count);
        // Each text becomes an empty list of strings, so code that wants the first block's string
        // has to test for that.
        m.texts.assign(count, {});
      }
      return true;
    }
    case core::kSectionPicture:
      if (!records_fit(4)) return false;
      m.icons.resize(count);
      for (uint32_t i = 0; i < count; ++i)
        if (!read_sized(r, m.icons[i], name, i, error)) return false;
      return true;
    case core::kSectionMap:
      if (!records_fit(8)) return false;
      m.maps.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        MapRecord& map = m.maps[i];
        if (!r.has(8)) return fail(error, name, "record %llu has no size", i);
        map.width = r.i32();
        map.height = r.i32();
        if (map.width < 0 || map.height < 0)
          return fail(error, name, "record %llu has a negative size", i);
        uint64_t cells = static_cast<uint64_t>(map.width) * static_cast<uint64_t>(map.height);
        if (!r.has(cells * 8))
          return fail(error, name, "record %llu (%llu cells) runs past the end of the section", i,
                      cells);
        map.cells.resize(cells);
        for (auto& cell : map.cells) {
          cell[0] = r.i32();
          cell[1] = r.i32();
        }
      }
      return true;
    case core::kSectionBackgrnd:
      if (!records_fit(12)) return false;
      m.pictures.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        PictureRecord& p = m.pictures[i];
        if (!r.has(8)) return fail(error, name, "record %llu has no size", i);
        p.width = r.i32();
        p.height = r.i32();
        if (!read_sized(r, p.data, name, i, error)) return false;
      }
      return true;
    case core::kSectionSprite:
      if (!records_fit(core::kSpriteHeaderSize)) return false;
      m.sprites.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        SpriteRecord& sp = m.sprites[i];
        if (!r.has(core::kSpriteHeaderSize))
          return fail(error, name, "record %llu has no header", i);
        sp.phases = r.i32();
        sp.directions = r.i32();
        sp.rest = r.i32();
        sp.width = r.u16();
        sp.height = r.u16();
        sp.delay = r.i32();
        sp.level = r.i32();
        sp.steps_bits = r.u64();
        if (sp.phases < 0 || sp.directions < 0)
          return fail(error, name, "record %llu has a negative picture count", i);
        // Both factors are known to be non-negative here, so the casts keep their values and the
        // product fits into 64 bits. Each picture takes at least its 4-byte length, which bounds n
        // before the resize.
        uint64_t n = static_cast<uint64_t>(sp.phases) * static_cast<uint64_t>(sp.directions);
        if (n > r.left() / 4)
          return fail(error, name, "record %llu (%llu pictures) runs past the end of the section",
                      i, n);
        sp.pictures.resize(n);
        for (Bytes& picture : sp.pictures)
          if (!read_sized(r, picture, name, i, error)) return false;
      }
      return true;
    case core::kSectionSound:
      if (!records_fit(12)) return false;
      m.sounds.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        SoundRecord& snd = m.sounds[i];
        if (!r.has(12)) return fail(error, name, "record %llu has no header", i);
        // The length leads the header of 4 + 4 + 2 + 1 + 1 = 12 bytes and counts only the data
        // after it.
        uint32_t n = r.u32();
        snd.rate = r.i32();
        snd.tag = r.u16();
        snd.channels = r.u8();
        snd.bits = r.u8();
        if (!r.has(n))
          return fail(error, name, "record %llu (%llu bytes) runs past the end of the section", i,
                      n);
        snd.data = r.bytes(n);
      }
      return true;
    case core::kSectionMusic:
      if (!records_fit(4)) return false;
      m.music.resize(count);
      for (uint32_t i = 0; i < count; ++i)
        if (!read_sized(r, m.music[i], name, i, error)) return false;
      return true;
  }
  return true;
}

}  // namespace

// A section without a pool gives 0, so a test of an index against the size fails for it whatever
// the index.
int32_t ImageModel::pool_size(int32_t section) const {
  switch (section) {
    case core::kSectionReal:
      return static_cast<int32_t>(reals.size());
    case core::kSectionText:
      return static_cast<int32_t>(texts.size());
    case core::kSectionBool:
      return static_cast<int32_t>(bools.size());
    case core::kSectionPicture:
      return static_cast<int32_t>(icons.size());
    case core::kSectionMap:
      return static_cast<int32_t>(maps.size());
    case core::kSectionBackgrnd:
      return static_cast<int32_t>(pictures.size());
    case core::kSectionSprite:
      return static_cast<int32_t>(sprites.size());
    case core::kSectionSound:
      return static_cast<int32_t>(sounds.size());
    case core::kSectionMusic:
      return static_cast<int32_t>(music.size());
  }
  return 0;
}

// Clears the extras and derives them from languages, icons and pictures, so it has to run after
// those are filled. The text entry must equal the number of blocks that write_texts writes, since
// read_section relies on it.
void ImageModel::set_default_extras() {
  extras = {};
  extras[core::kSectionText][1] = static_cast<uint32_t>(languages.size());
  if (!icons.empty()) extras[core::kSectionPicture][0] = 1;
  if (!pictures.empty()) extras[core::kSectionBackgrnd][0] = 1;
}

RawSection import_section(const std::vector<std::string>& names) {
  RawSection s;
  s.count = static_cast<uint32_t>(names.size());
  Writer w(s.data);
  for (const std::string& name : names) {
    // The length is stored in one byte, so a 300-byte name is cut to its first 255 bytes.
    size_t n = name.size() < 255 ? name.size() : 255;
    w.u8(static_cast<uint8_t>(n));
    w.bytes(std::string(name, 0, n));
  }
  return s;
}

Bytes write_image(const ImageModel& m) {
  std::array<SectionData, core::kSectionCount> sections;
  auto raw = [&](int s, const RawSection& r) { sections[s] = {r.count, r.data}; };
  raw(core::kSectionImport, m.import);
  raw(core::kSectionClass, m.klass);
  raw(core::kSectionStruc, m.struc);
  raw(core::kSectionPalette, m.palette);
  for (int s : kItemSections) write_records(m.items[item_slot(s)], sections[s], write_item);
  write_records(m.reals, sections[core::kSectionReal], [](Writer& w, uint64_t v) { w.u64(v); });
  write_texts(m, sections[core::kSectionText]);
  sections[core::kSectionBool] = {static_cast<uint32_t>(m.bools.size()), m.bools};
  auto sized = [](Writer& w, const Bytes& b) { w.sized(b); };
  write_records(m.icons, sections[core::kSectionPicture], sized);
  write_records(m.maps, sections[core::kSectionMap], write_map);
  write_records(m.pictures, sections[core::kSectionBackgrnd], write_picture);
  write_records(m.sprites, sections[core::kSectionSprite], write_sprite);
  write_records(m.sounds, sections[core::kSectionSound], write_sound);
  write_records(m.music, sections[core::kSectionMusic], sized);
  // Slack follows the records and adds to the section's size but not to its count, so the reader
  // finds it as the bytes left over.
  for (int s = 0; s < core::kSectionCount; ++s)
    sections[s].data.insert(sections[s].data.end(), m.slack[s].begin(), m.slack[s].end());

  Bytes out;
  Writer w(out);
  // The three letters and the version byte together are what read_image compares as one 32-bit
  // magic. The header before the table takes 3 + 1 + 2 + 2 + 4 + 4 = 16 bytes.
  w.bytes(std::string(m.scrambled ? "REL" : "VOR"));
  w.u8(1);
  w.u16(m.editor_version);
  w.u16(m.reserved);
  w.u32(core::kStandardDataOffset + static_cast<uint32_t>(m.gap.size()));
  w.u32(m.entry_count);
  for (int s = 0; s < core::kSectionCount; ++s) {
    // A table entry takes 4 + 4 + 8 + 16 = 32 bytes, the stride read_image uses. No start offset
    // is stored, so the sections must follow each other in table order without gaps.
    w.u32(static_cast<uint32_t>(sections[s].data.size()));
    w.u32(sections[s].count);
    std::string name = m.names[s].empty() ? core::kSectionNames[s] : m.names[s];
    name.resize(8, ' ');
    w.bytes(name);
    for (uint32_t x : m.extras[s]) w.u32(x);
  }
  w.bytes(m.gap);
  for (const SectionData& s : sections) w.bytes(s.data);
  w.bytes(m.trailing);
  return out;
}

// Works in two passes: the table first, which gives starts and extras, then the contents. m is
// reset at the start and may be partly filled when false is returned.
bool read_image(const uint8_t* data, size_t size, ImageModel& m, std::string& error) {
  m = ImageModel{};
  if (size < core::kStandardDataOffset) {
    error = "the image is " + std::to_string(size) +
            " bytes long, too short for its header and section table";
    return false;
  }
  uint32_t magic = core::read_u32(data);
  if (magic != core::kMagicVor && magic != core::kMagicRel) {
    error = "the image does not start with \"VOR\" or \"REL\" and version 1";
    return false;
  }
  m.scrambled = magic == core::kMagicRel;
  m.editor_version = core::read_u16(data + 4);
  m.reserved = core::read_u16(data + 6);
  uint32_t data_offset = core::read_u32(data + 8);
  m.entry_count = core::read_u32(data + 12);
  if (data_offset < core::kStandardDataOffset || data_offset > size) {
    error = "the data offset " + std::to_string(data_offset) + " lies outside " +
            std::to_string(core::kStandardDataOffset) + " .. " + std::to_string(size);
    return false;
  }
  m.gap.assign(data + core::kStandardDataOffset, data + data_offset);
  // Each start is the sum of the sizes before it: with data at 1000 and sizes 100 and 40, the
  // sections start at 1000 and 1100 and the next at 1140. The 64-bit sum keeps the bounds check
  // below from wrapping.
  uint64_t offset = data_offset;
  std::array<uint32_t, core::kSectionCount> starts{}, sizes{}, counts{};
  for (int s = 0; s < core::kSectionCount; ++s) {
    const uint8_t* entry = data + 16 + s * 32;
    sizes[s] = core::read_u32(entry);
    counts[s] = core::read_u32(entry + 4);
    // A name keeps every byte but the spaces that writing pads it with
    // again (NUL bytes stay, so that a name padded with them comes back as
    // it was); a name of spaces only is kept whole, since no name stands for
    // the standard one.
    std::string name(reinterpret_cast<const char*>(entry + 8), 8);
    size_t last = name.find_last_not_of(' ');
    if (last != std::string::npos) name.resize(last + 1);
    m.names[s] = name == core::kSectionNames[s] ? std::string() : name;
    for (int x = 0; x < 4; ++x) m.extras[s][x] = core::read_u32(entry + 16 + 4 * x);
    if (offset + sizes[s] > size) {
      error = std::string("section ") + core::kSectionNames[s] + ": its " +
              std::to_string(sizes[s]) + " bytes at offset " + std::to_string(offset) +
              " run past the end of the image (" + std::to_string(size) + " bytes)";
      return false;
    }
    starts[s] = static_cast<uint32_t>(offset);
    offset += sizes[s];
  }
  m.trailing.assign(data + offset, data + size);
  for (int s = 0; s < core::kSectionCount; ++s) {
    // The reader covers this section alone, so its checks stop a damaged record from running into
    // the next section.
    Reader r(data + starts[s], sizes[s]);
    if (!read_section(s, r, counts[s], m, error)) return false;
    m.slack[s] = r.rest();
  }
  return true;
}

}  // namespace tools
