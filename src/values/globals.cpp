/*
 * Defines the ten value buffers that the rest of the program shares, and one function that calls
 * destroy on each, maps before the icons their cells refer to.
 */
#include "values/globals.h"

namespace values {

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

void globals_destroy() {
  g_maps.destroy();
  g_icons.destroy();
  g_pictures.destroy();
  g_sprites.destroy();
  g_sounds.destroy();
  g_music.destroy();
  g_texts.destroy();
  g_numbers.destroy();
  g_logic.destroy();
  g_lists.destroy();
}

}  // namespace values
