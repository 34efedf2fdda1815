#include "board/icon.h"

#include <cstring>

#include "core/memory.h"

IconBlock* IconBlock::empty_block() {
  static IconBlock empty = {1, kStateUnclassified, nullptr, nullptr, 0, 0, nullptr, {}};
  return &empty;
}

void IconBlock::free_block(IconBlock* block) { mem::free(block); }

Icon icon_new() {
  Icon icon = static_cast<Icon>(mem::allocate(sizeof(IconBlock)));
  std::memset(icon, 0, sizeof(IconBlock));
  icon->refs = 1;
  icon->state = kStateUnclassified;
  return icon;
}

Icon icon_from_image(const uint8_t* bytes, uint32_t size) {
  Icon icon = icon_new();
  icon->refs = image::kBackedRefs;
  icon->state = kStateCompressed;
  icon->compressed = bytes;
  icon->compressed_size = size;
  return icon;
}
