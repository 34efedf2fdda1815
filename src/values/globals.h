// The program's global value buffers, one per value kind. The loader fills
// them from the program image; afterwards the first elements are the
// program's global variables and constants, and calls keep their locals at
// the ends. They live until the process ends.
#pragma once

#include <cstdint>

#include "values/records.h"
#include "values/text.h"
#include "values/value_buffer.h"

namespace values {

extern ValueBuffer<double> g_numbers;
extern ValueBuffer<uint8_t> g_logic;
extern TextBuffer g_texts;
extern ValueBuffer<Icon> g_icons;
extern ValueBuffer<Map> g_maps;
extern ValueBuffer<Picture> g_pictures;
extern ValueBuffer<Sprite> g_sprites;
extern ValueBuffer<Sound> g_sounds;
extern ValueBuffer<Music> g_music;
extern ValueBuffer<ListDescriptor> g_lists;

// Releases every element and the storage of every buffer, so that the next
// program loads into empty ones (tests and the fuzz targets load many).
void globals_destroy();

}  // namespace values
