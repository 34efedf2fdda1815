// A program as its source file describes it: trees of items that name what
// they refer to, with their names and initial values written in place, plus
// the media and any explicitly numbered data. The parser produces it, the
// printer writes it, the builder lowers it into an ImageModel and the dumper
// recovers it from one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/image_model.h"

namespace tools {

// One entry of TEXT: a string for each language block (bytes of the block's
// code page); a missing string is empty.
struct TextValue {
  std::vector<std::string> per_block;
  bool operator==(const TextValue&) const = default;
};

// An entry of a data section given by its position, or by the label of an
// entry written in a data block.
struct PoolRef {
  int32_t index = -1;
  std::string label;
};

// Initial value of a declaration.
struct RealValue {
  uint64_t bits = 0;
};
struct LogicValue {
  uint8_t byte = 0;
};
using Value = std::variant<std::monostate, RealValue, LogicValue, TextValue, PoolRef>;

// Fields written explicitly; each replaces what the builder would derive.
struct Overrides {
  std::optional<uint32_t> flags;
  std::optional<std::array<int32_t, 2>> ref;   // ref_section, ref_index
  std::optional<std::array<int32_t, 2>> data;  // data_section, data_index
  std::optional<int32_t> icon;
  std::string icon_label;  // the icon by the label of its data entry
  std::optional<int32_t> name;
  bool empty() const { return !flags && !ref && !data && !icon && icon_label.empty() && !name; }
};

struct SourceItem {
  int line = 0;
  int32_t id = 0;
  bool disabled = false;
  std::string ref;                // name of the declaration the item uses (PROGRAM)
  std::optional<TextValue> name;  // the item's own name
  Value value;                    // initial value of a declaration
  int32_t body = -1;              // function definitions: the PROGRAM root of the body
  Overrides overrides;
  std::vector<SourceItem> children;
  std::string note;  // printed as a comment after the item (not read back)
};

// Media entries carry an optional label so that declarations and map cells
// can name them, and the file they were read from, if any, as written.
template <typename T>
struct Labelled {
  std::string label;
  T record;
  std::string file;
};

struct SourceProgram {
  std::string file;  // for messages
  bool scrambled = false;
  uint16_t editor_version = core::kEditorVersion;
  uint16_t reserved = 0;
  uint32_t entry_count = core::kSectionCount;
  Bytes gap, trailing;
  std::array<std::optional<std::array<uint32_t, 4>>, core::kSectionCount> extras;
  std::array<std::string, core::kSectionCount> names;
  std::array<Bytes, core::kSectionCount> slack;
  // Sections given as bytes instead of derived (IMPORT, CLASS, STRUC, PALETTE).
  std::array<std::optional<RawSection>, core::kSectionCount> raw;

  std::vector<LanguageBlock> languages = {LanguageBlock{}};

  // Conventions of other image writers, so that their images need no
  // per-item fields: top-level items marked has_next when a sibling follows,
  // and one ref_index for every built-in item instead of its IMPORT position.
  bool chain_roots = false;
  std::optional<int32_t> builtin_ref;

  // Data written as numbered entries; values written in place follow them.
  std::vector<uint64_t> reals;
  std::vector<TextValue> texts;
  std::vector<uint8_t> bools;
  std::vector<Labelled<Bytes>> icons;
  std::vector<Labelled<MapRecord>> maps;
  std::vector<Labelled<PictureRecord>> pictures;
  std::vector<Labelled<SpriteRecord>> sprites;
  std::vector<Labelled<SoundRecord>> sounds;
  std::vector<Labelled<Bytes>> music;

  std::array<std::vector<SourceItem>, 3> sections;  // GLOBAL, LOCAL, PROGRAM forests
};

// Copies the fields that a program and its image model hold alike (the
// header words, the bytes outside the sections, the section names and the
// languages), either way: the builder from program to model, the dumper
// back.
template <typename To, typename From>
void copy_shared_fields(To& to, const From& from) {
  to.scrambled = from.scrambled;
  to.editor_version = from.editor_version;
  to.reserved = from.reserved;
  to.entry_count = from.entry_count;
  to.gap = from.gap;
  to.trailing = from.trailing;
  to.names = from.names;
  to.slack = from.slack;
  to.languages = from.languages;
}

// The deepest nesting of items the tools take, counting a root as level 1.
// Parsing, building, describing and printing walk the trees recursively, and
// the source format indents every level, so that a deeper tree would exhaust
// the stack or grow a text quadratic in its depth; it is refused with an
// error instead. The run-time compiles 2000 levels of translated items; the
// slots and digits between them make trees deeper than that.
constexpr int kMaxNesting = 4000;

// Structural identifiers the tools treat specially.
namespace id {
constexpr int32_t kGroup = 1;
constexpr int32_t kNumSign = 10;
constexpr int32_t kNum = 16;
constexpr int32_t kDigit0 = 17;  // 17-26 are the digits 0-9
constexpr int32_t kNumPoint = 27;
constexpr int32_t kNumExp = 28;
constexpr int32_t kReal = 43;
constexpr int32_t kIcon = 44;
constexpr int32_t kSound = 45;
constexpr int32_t kMusic = 46;
constexpr int32_t kFunction = 47;
constexpr int32_t kMap = 48;
constexpr int32_t kSprite = 49;
constexpr int32_t kText = 51;
constexpr int32_t kList = 56;
constexpr int32_t kLogic = 63;
constexpr int32_t kTextConst = 64;
constexpr int32_t kPicture = 246;
constexpr int32_t kComment = 402;
}  // namespace id

// The section that holds a declaration's value, -1 for identifiers that
// declare no value.
int32_t value_section(int32_t function_id);

// Items whose first word or text is their own name in every section (in
// bodies the first word of any other item names what it refers to).
bool named_head(int32_t function_id);

// The character a digit item stands for inside a numeric literal, 0 if none.
char literal_char(int32_t function_id);
int32_t literal_char_id(char c);

}  // namespace tools
