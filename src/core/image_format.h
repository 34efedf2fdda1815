// The program image: a 16-byte header, a table of 16 section entries and the
// sections' data, all little-endian. Shared by the loader, the builder and the
// dumper so that the three agree on every field.
#pragma once

#include <cstdint>

namespace core {

// Sections by their fixed position in the table.
enum ImageSection : int32_t {
  kSectionImport = 0,     // names of the functions used (not read by the run-time)
  kSectionClass = 1,      // empty
  kSectionGlobal = 2,     // program items: global declarations
  kSectionLocal = 3,      // program items: function definitions
  kSectionProgram = 4,    // program items: function bodies
  kSectionStruc = 5,      // empty
  kSectionReal = 6,       // doubles
  kSectionText = 7,       // language blocks of texts
  kSectionBool = 8,       // bytes
  kSectionPicture = 9,    // icon records
  kSectionMap = 10,       // map records
  kSectionBackgrnd = 11,  // picture records
  kSectionSprite = 12,    // sprite records
  kSectionSound = 13,     // sound records
  kSectionMusic = 14,     // standard MIDI files
  kSectionPalette = 15,   // colours (not read; the palette is built at start-up)
};

constexpr int kSectionCount = 16;

// Names written into the table, padded with spaces to 8 characters.
inline constexpr const char* kSectionNames[kSectionCount] = {
    "IMPORT", "CLASS",   "GLOBAL", "LOCAL",    "PROGRAM", "STRUC", "REAL",  "TEXT",
    "BOOL",   "PICTURE", "MAP",    "BACKGRND", "SPRITE",  "SOUND", "MUSIC", "PALETTE"};

#pragma pack(push, 1)
struct ImageHeader {
  char magic[3];            // "VOR" or "REL"
  uint8_t version;          // 1
  uint16_t editor_version;  // 1120; not read
  uint16_t reserved;        // 0
  uint32_t data_offset;     // first section's data from the image start
  uint32_t entry_count;     // 16
};

struct SectionEntry {
  uint32_t size;      // bytes of data
  uint32_t count;     // elements
  char name[8];       // space padded; ignored
  uint32_t extra[4];  // TEXT: extra[1] = number of language blocks
};

struct ProgramItem {
  uint32_t flags;
  int32_t ref_section;   // 0 built-in, 2 GLOBAL declaration, 3 LOCAL declaration
  int32_t ref_index;     // index of the declaration (or IMPORT position)
  int32_t data_section;  // section of the item's own data, -1 none
  int32_t data_index;    // index within data_section, -1 none
  int32_t icon_index;    // own icon in PICTURE, -1 standard
  int32_t name_index;    // text number of the name, -1 standard
  int32_t function_id;   // function identifier
};
#pragma pack(pop)

static_assert(sizeof(ImageHeader) == 16);
static_assert(sizeof(SectionEntry) == 32);
static_assert(sizeof(ProgramItem) == 32);

// ProgramItem flags.
constexpr uint32_t kItemHasChildren = 0x01;
constexpr uint32_t kItemHasNext = 0x02;
constexpr uint32_t kItemDisabled = 0x10;
constexpr uint32_t kItemInDisabled = 0x80;

constexpr uint32_t kMagicVor = 'V' | 'O' << 8 | 'R' << 16 | 1u << 24;
constexpr uint32_t kMagicRel = 'R' | 'E' << 8 | 'L' << 16 | 1u << 24;
constexpr uint16_t kEditorVersion = 1120;
constexpr uint32_t kStandardDataOffset = 16 + kSectionCount * 32;
constexpr uint32_t kMinImageSize = 500;

// "REL" images store each text byte as kTextScramble - character (mod 256).
constexpr uint8_t kTextScramble = 0xA7;
inline uint8_t scramble_text_byte(uint8_t c) { return static_cast<uint8_t>(kTextScramble - c); }
inline uint8_t unscramble_text_byte(uint8_t stored) {
  return static_cast<uint8_t>(kTextScramble - stored);
}

// Little-endian reads from unaligned image bytes.
inline uint32_t read_u32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t read_i32(const uint8_t* p) { return static_cast<int32_t>(read_u32(p)); }
inline uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reference count of value blocks built over data inside the image: no
// sequence of releases brings it to zero, so they are never freed.
constexpr int32_t kImageBackedRefs = 1 << 30;

// Carriers. A Linux executable made by the builder is the vorlin run-time
// with the image appended and this trailer as the file's last 16 bytes; the
// offset counts from the start of the file.
#pragma pack(push, 1)
struct CarrierTrailer {
  char magic[8];  // kTrailerMagic, not NUL-terminated
  uint32_t offset;
  uint32_t size;
};
#pragma pack(pop)
static_assert(sizeof(CarrierTrailer) == 16);
inline constexpr char kTrailerMagic[8] = {'V', 'O', 'R', 'L', 'N', 'I', 'M', 'G'};

// A Windows executable carries the image as the raw data of this PE section.
inline constexpr char kPeSectionName[8] = {'.', 'v', 'o', 'r', 'p', 'r', 'g', 0};

// Size of the 32-byte header of a SPRITE record.
constexpr uint32_t kSpriteHeaderSize = 32;

}  // namespace core
