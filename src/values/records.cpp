/*
 * Supplies the shared empty instance and the freeing routine for each kind of reference-counted
 * block, and creates maps and sprites. An empty instance is a function-local static whose initial
 * count of one belongs to the static itself, so balanced retains and releases never bring it down
 * to zero. Freeing a block first gives up what it refers to, then the block's own memory.
 */
#include "values/records.h"

#include <algorithm>

#include "core/memory.h"

namespace values {

// ---- Icons ------------------------------------------------------------------

namespace {

void (*g_icon_cache_release)(IconBlock* icon) = nullptr;

}  // namespace

IconBlock* IconBlock::empty_block() {
  static IconBlock empty = {1, kStateUnclassified, nullptr, nullptr, 0, 0, nullptr, {}};
  return &empty;
}

// The hook, when one is set, runs before the memory goes, so it can still read the block.
void IconBlock::free_block(IconBlock* block) {
  if (g_icon_cache_release) g_icon_cache_release(block);
  core::mem_free(block);
}

void icon_set_cache_release(void (*release)(IconBlock* icon)) { g_icon_cache_release = release; }

// ---- Maps -------------------------------------------------------------------

MapBlock* MapBlock::empty_block() {
  // The single cell holds a reference to the empty icon, so that icon's count is raised to match.
  static MapBlock empty = [] {
    Icon icon = IconBlock::empty_block();
    ++icon->refs;
    return MapBlock{1, 1, 1, {{icon, 0}}};
  }();
  return &empty;
}

void MapBlock::free_block(MapBlock* block) {
  for (std::ptrdiff_t i = 0; i < block->cell_count(); ++i)
    ValueTraits<Icon>::release(block->cells[i].icon);
  core::mem_free(block);
}

// Header and cells share one allocation. Sizes below 1 are raised to 1, so 0 by 5 gives a 1 by 5
// map. The cells are not filled in here.
Map map_allocate(int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const std::ptrdiff_t cells = std::ptrdiff_t{width} * height;
  Map map =
      static_cast<Map>(core::mem_allocate(static_cast<std::ptrdiff_t>(offsetof(MapBlock, cells)) +
                                          cells * static_cast<std::ptrdiff_t>(sizeof(MapCell))));
  map->refs = 1;
  map->width = width;
  map->height = height;
  return map;
}

void map_make_unique(Map& map) {
  // A sole owner may change the block in place; a copy is made only when others share it.
  if (map->refs < 2) return;
  Map copy = map_allocate(map->width, map->height);
  for (std::ptrdiff_t i = 0; i < map->cell_count(); ++i) {
    copy->cells[i] = map->cells[i];
    // The copied cell is a second reference to the same icon, which free_block will release
    // separately for each map.
    ValueTraits<Icon>::retain(copy->cells[i].icon);
  }
  ValueTraits<Map>::release(map);
  map = copy;
}

// ---- Pictures ---------------------------------------------------------------

PictureBlock* PictureBlock::empty_block() {
  static uint8_t pixels[kIconPixels] = {};
  // The pixels are static storage, which must not reach the mem_free in free_block; the static's
  // own reference prevents that.
  static PictureBlock empty = {1, kStateUnclassified, kIconSize, kIconSize, 0, nullptr, pixels};
  return &empty;
}

void PictureBlock::free_block(PictureBlock* block) {
  core::mem_free(block->pixels);
  core::mem_free(block);
}

// ---- Sprites ----------------------------------------------------------------

SpriteData* SpriteData::empty_block() {
  static Picture pictures[1] = {[] {
    Picture picture = PictureBlock::empty_block();
    ++picture->refs;
    return picture;
  }()};
  static SpriteData empty = {1, 1, 1, 1, 55, 1000, 8.0, pictures};
  return &empty;
}

void SpriteData::free_block(SpriteData* block) {
  // The array holds one picture reference per phase and direction, so both fields must still match
  // it when the block is freed.
  int32_t pictures = block->phases * block->directions;
  for (int32_t i = 0; i < pictures; ++i) ValueTraits<Picture>::release(block->pictures[i]);
  core::mem_free(block->pictures);
  core::mem_free(block);
}

// Stores the data pointer without raising its count.
Sprite sprite_new(SpriteData* data) {
  Sprite sprite = {};
  sprite.data = data;
  sprite.requested_phase = -1;
  sprite.status = -1.0;
  return sprite;
}

// ---- Sounds -----------------------------------------------------------------

SoundBlock* SoundBlock::empty_block() {
  static SoundBlock empty = {1, 0, 22050, kFormatPcm, 1, 16, 0, nullptr};
  return &empty;
}

void SoundBlock::free_block(SoundBlock* block) {
  core::mem_free(block->data);
  core::mem_free(block);
}

// ---- Music ------------------------------------------------------------------

MusicBlock* MusicBlock::empty_block() {
  static MusicBlock empty = {1, 0, 0, nullptr};
  return &empty;
}

void MusicBlock::free_block(MusicBlock* block) {
  core::mem_free(block->data);
  core::mem_free(block);
}

}  // namespace values
