#include "values/globals.h"

ValueBuffer<double> g_numbers;
ValueBuffer<uint8_t> g_logic;
TextBuffer g_texts;
ValueBuffer<Icon> g_icons;
ValueBuffer<Map> g_maps;
ValueBuffer<Picture> g_pictures;
ValueBuffer<Sprite> g_sprites;
ValueBuffer<Sound> g_sounds;
ValueBuffer<Music> g_music;
ValueBuffer<ListDescriptor> g_lists;
