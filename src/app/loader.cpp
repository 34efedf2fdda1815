#include "app/loader.h"

#include <algorithm>
#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "board/icon.h"
#include "board/map.h"
#include "board/picture.h"
#include "board/sprite.h"
#include "core/image.h"
#include "core/memory.h"
#include "values/globals.h"
#include "values/language.h"

using namespace core;
using namespace values;
using namespace board;
using namespace audio;

namespace app {

engine::ItemSection g_global_items;
engine::ItemSection g_local_items;
engine::ItemSection g_program_items;

namespace {

using core::g_image;
using core::read_i32;
using core::read_u16;
using core::read_u32;

// Appends a value created with one reference of its own, handing that
// reference to the buffer.
template <typename T>
void append_new(ValueBuffer<T>& buffer, T value) {
  buffer.add(value);
  ValueTraits<T>::release(value);
}

// Steps through one section's data.
struct Walk {
  const uint8_t* at;
  explicit Walk(int section) : at(g_image.section_data(section)) {}
  uint32_t u32() {
    uint32_t value = read_u32(at);
    at += 4;
    return value;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // A {u32 n, n bytes} record: its bytes, advancing past it.
  const uint8_t* sized(uint32_t& n) {
    n = u32();
    const uint8_t* bytes = at;
    at += n;
    return bytes;
  }
};

void load_numbers() {
  const uint8_t* at = g_image.section_data(core::kSectionReal);
  for (uint32_t i = 0; i < g_image.section_count(core::kSectionReal); ++i) {
    double value;
    std::memcpy(&value, at + 8 * i, sizeof value);
    g_numbers.add(value);
  }
}

// Records for every row the position of its language block's first text;
// the last block of a language wins, blocks of unknown languages are skipped.
void find_language_blocks() {
  for (int32_t row = 0; row < kLanguageRowCount; ++row) language_row(row).text_block = -1;
  Walk walk(core::kSectionText);
  uint32_t blocks = g_image.entries[core::kSectionText].extra[1];
  for (uint32_t b = 0; b < blocks; ++b) {
    int32_t row = language_row_of_id(walk.i32());
    walk.u32();  // the block's code page: the language table fixes it
    if (row >= 0) language_row(row).text_block = static_cast<int32_t>(walk.at - g_image.data);
    for (uint32_t t = 0; t < g_image.section_count(core::kSectionText); ++t) {
      uint32_t n;
      walk.sized(n);
    }
  }
}

void append_text(Text text, void*) {
  g_texts.add(text);
  text_release(text);
}

void load_logic() {
  const uint8_t* at = g_image.section_data(core::kSectionBool);
  for (uint32_t i = 0; i < g_image.section_count(core::kSectionBool); ++i)
    g_logic.add(at[i] != 0 ? 1 : 0);
}

void load_icons() {
  Walk walk(core::kSectionPicture);
  for (uint32_t i = 0; i < g_image.section_count(core::kSectionPicture); ++i) {
    uint32_t n;
    const uint8_t* bytes = walk.sized(n);
    g_icons.add(icon_from_image(bytes, n));
  }
  if (g_icons.count == 0) append_new(g_icons, icon_new());
}

void load_maps() {
  Walk walk(core::kSectionMap);
  for (uint32_t i = 0; i < g_image.section_count(core::kSectionMap); ++i) {
    int32_t width = walk.i32(), height = walk.i32();
    Icon empty = IconBlock::empty_block();
    Map map = map_new(width, height, empty);
    for (int64_t c = 0; c < int64_t{width} * height; ++c) {
      Icon icon = g_icons.get(walk.i32());
      ValueTraits<Icon>::retain(icon);
      ValueTraits<Icon>::release(map->cells[c].icon);
      map->cells[c] = {icon, walk.u32()};
    }
    append_new(g_maps, map);
  }
  if (g_maps.count == 0) append_new(g_maps, map_new(15, 10, g_icons.get(0)));
}

void load_pictures() {
  Walk walk(core::kSectionBackgrnd);
  for (uint32_t i = 0; i < g_image.section_count(core::kSectionBackgrnd); ++i) {
    int16_t width = static_cast<int16_t>(walk.i32());
    int16_t height = static_cast<int16_t>(walk.i32());
    uint32_t n;
    const uint8_t* bytes = walk.sized(n);
    g_pictures.add(picture_from_image(width, height, bytes, n));
  }
}

void load_sprites() {
  Walk walk(core::kSectionSprite);
  for (uint32_t i = 0; i < g_image.section_count(core::kSectionSprite); ++i) {
    const uint8_t* header = walk.at;
    walk.at += core::kSpriteHeaderSize;
    SpriteData* data = sprite_data_new(read_i32(header), read_i32(header + 4));
    int32_t rest_phases = read_i32(header + 8);
    // 1 to phases: a count below 1 would leave no phase to stand in.
    data->rest_phases = std::clamp(rest_phases, 1, data->phases);
    int16_t width = static_cast<int16_t>(read_u16(header + 12));
    int16_t height = static_cast<int16_t>(read_u16(header + 14));
    data->delay = read_i32(header + 16);
    data->level = read_i32(header + 20);
    std::memcpy(&data->steps_per_cell, header + 24, sizeof(double));
    for (int32_t p = 0; p < data->phases * data->directions; ++p) {
      uint32_t n;
      const uint8_t* bytes = walk.sized(n);
      Picture picture = picture_from_image(width, height, bytes, n);
      ValueTraits<Picture>::retain(picture);  // the sprite data's reference
      ValueTraits<Picture>::release(data->pictures[p]);
      data->pictures[p] = picture;
    }
    append_new(g_sprites, sprite_new(data));
  }
  // Sprites 0 and 1 are the walkers and always exist.
  while (g_sprites.count < 2) g_sprites.add_empty();
}

void load_sounds() {
  Walk walk(core::kSectionSound);
  for (uint32_t i = 0; i < g_image.section_count(core::kSectionSound); ++i) {
    const uint8_t* record = walk.at;
    uint32_t n = read_u32(record);
    walk.at += 12 + n;
    g_sounds.add(sound_from_image(record, n));
  }
}

void load_music() {
  Walk walk(core::kSectionMusic);
  for (uint32_t i = 0; i < g_image.section_count(core::kSectionMusic); ++i) {
    uint32_t n;
    const uint8_t* bytes = walk.sized(n);
    g_music.add(music_from_image(bytes, n));
  }
}

engine::ItemSection item_section(int section) {
  engine::ItemSection items;
  items.items = reinterpret_cast<const core::ProgramItem*>(g_image.section_data(section));
  items.count = static_cast<int32_t>(g_image.section_count(section));
  items.info = core::mem_allocate_array<engine::ItemInfo>(items.count);
  return items;
}

}  // namespace

void load_program_image() {
  load_numbers();
  find_language_blocks();
  load_texts(append_text, nullptr);
  load_logic();
  load_icons();
  load_maps();
  load_pictures();
  load_sprites();
  load_sounds();
  load_music();

  // Global lists receive their descriptors and element runs; local lists
  // only descriptors, copied at each call.
  g_global_items = item_section(core::kSectionGlobal);
  engine::tree_pass(g_global_items);
  engine::list_pass(g_global_items, true);
  engine::sprite_property_pass(g_global_items);

  g_local_items = item_section(core::kSectionLocal);
  engine::tree_pass(g_local_items);
  engine::list_pass(g_local_items, false);
  engine::local_offset_pass(g_local_items);
  engine::sprite_property_pass(g_local_items);

  g_program_items = item_section(core::kSectionProgram);
  engine::tree_pass(g_program_items);
}

namespace {

// The length of the text at a cursor, 0 for a row without a block.
uint32_t text_length_at(int32_t cursor) { return cursor < 0 ? 0 : read_u32(g_image.data + cursor); }

// The row whose text is taken: the current language, its fallback, English,
// then the first row with a non-empty text, else the last row.
int32_t choose_row(const int32_t* cursors) {
  const int32_t preferred[] = {g_language.current_row, g_language.fallback_row, kEnglishRow};
  for (int32_t row : preferred)
    if (text_length_at(cursors[row]) > 0) return row;
  for (int32_t row = 0; row < kLanguageRowCount; ++row)
    if (text_length_at(cursors[row]) > 0) return row;
  return kLanguageRowCount - 1;
}

// A program text is always a block of its own, even when empty, because it
// carries its text number; so it is built here rather than from the shared
// empty text.
Text text_at(int32_t cursor, int32_t number) {
  uint32_t n = text_length_at(cursor);
  auto* text = static_cast<Text>(core::mem_allocate(kTextHeaderSize + n + 1));
  text->refs = 1;
  text->length = static_cast<int32_t>(n);
  text->number = number;
  const uint8_t* stored = n ? g_image.data + cursor + 4 : nullptr;
  char* chars = text->chars;
  for (uint32_t i = 0; i < n; ++i)
    chars[i] =
        static_cast<char>(g_image.scrambled ? core::unscramble_text_byte(stored[i]) : stored[i]);
  chars[n] = 0;
  return text;
}

}  // namespace

void load_texts(void (*take)(Text text, void* context), void* context) {
  int32_t cursors[kLanguageRowCount];
  for (int32_t row = 0; row < kLanguageRowCount; ++row) cursors[row] = language_row(row).text_block;
  for (uint32_t t = 0; t < g_image.section_count(core::kSectionText); ++t) {
    take(text_at(cursors[choose_row(cursors)], static_cast<int32_t>(t)), context);
    for (int32_t& cursor : cursors)
      if (cursor >= 0) cursor += static_cast<int32_t>(4 + text_length_at(cursor));
  }
}

void unload_program_image() {
  auto unbias = [](auto* block) {
    if (block->refs < core::kImageBackedRefs) return false;
    block->refs -= core::kImageBackedRefs;
    return true;
  };
  for (int32_t i = 0; i < g_icons.count; ++i) unbias(g_icons[i]);
  for (int32_t i = 0; i < g_pictures.count; ++i) unbias(g_pictures[i]);
  for (int32_t i = 0; i < g_sounds.count; ++i)
    if (unbias(g_sounds[i])) g_sounds[i]->data = nullptr;
  for (int32_t i = 0; i < g_music.count; ++i)
    if (unbias(g_music[i])) g_music[i]->data = nullptr;
  for (int32_t i = 0; i < g_sprites.count; ++i) {
    SpriteData* data = g_sprites[i].data;
    if (data == SpriteData::empty_block()) continue;
    for (int32_t p = 0; p < data->phases * data->directions; ++p) unbias(data->pictures[p]);
  }
  globals_destroy();
  for (engine::ItemSection* s : {&g_global_items, &g_local_items, &g_program_items}) {
    core::mem_free(s->info);
    *s = {};
  }
  for (int32_t row = 0; row < kLanguageRowCount; ++row) language_row(row).text_block = -1;
  g_language.startup_row = kEnglishRow;
  select_language(kEnglishRow);
  core::g_image = {};
}

}  // namespace app
