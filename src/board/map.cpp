#include "board/map.h"

#include <cstddef>

#include "core/memory.h"

MapBlock* MapBlock::empty_block() {
  static MapBlock empty = [] {
    Icon icon = IconBlock::empty_block();
    ++icon->refs;
    return MapBlock{1, 1, 1, {{icon, 0}}};
  }();
  return &empty;
}

void MapBlock::free_block(MapBlock* block) {
  int32_t cells = block->width * block->height;
  for (int32_t i = 0; i < cells; ++i) ValueTraits<Icon>::release(block->cells[i].icon);
  mem::free(block);
}

Map map_new(int32_t width, int32_t height, Icon icon) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  std::ptrdiff_t cells = static_cast<std::ptrdiff_t>(width) * height;
  Map map = static_cast<Map>(mem::allocate(static_cast<std::ptrdiff_t>(offsetof(MapBlock, cells)) +
                                           cells * sizeof(MapCell)));
  map->refs = 1;
  map->width = width;
  map->height = height;
  icon->refs += static_cast<int32_t>(cells);
  for (std::ptrdiff_t i = 0; i < cells; ++i) map->cells[i] = {icon, 0};
  return map;
}
