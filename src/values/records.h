// The records of the value kinds that the board and audio give meaning to:
// icons, maps, pictures, sprites, sounds and music. The engine keeps values
// of every kind in the global buffers and in the locals of calls, so their
// layout and their lifetime (the shared empty value, references, freeing)
// are value data; what is done with them lives with the subject, in board/
// (icon.h, map.h, picture.h, sprite.h) and audio/ (sound.h, music.h).
//
// Every kind but the sprite is a handle to a reference-counted block whose
// first field is the count; a sprite is a record with a handle to its shared
// look. Blocks loaded from the program image carry the bias
// core::kImageBackedRefs on their count, so that they are never freed while they
// point into the image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/value_buffer.h"

namespace values {

// ---- Icons ------------------------------------------------------------------

constexpr int32_t kIconSize = 32;
constexpr int32_t kIconPixels = kIconSize * kIconSize;

// Pixel states of icons and pictures. 0 to 2 are found the first time the
// board draws the value (board_classify in board/board.h); every change of
// pixels sets kStateUnclassified again.
enum IconState : int32_t {
  kStateOpaque = 0,       // no transparent or shadow pixel
  kStateMixed = 1,        // transparent or shadow pixels, and some pixel not transparent
  kStateTransparent = 2,  // every pixel transparent
  kStateUnclassified = 3,
  kStateCompressed = 4,  // the pixels are still the record in the image
};

struct IconBlock {
  int32_t refs;
  int32_t state;
  void* icon_cache;    // a system icon made from this icon, or null
  void* cursor_cache;  // a system cursor made from this icon, or null
  int32_t reserved;    // always 0
  // While the state is kStateCompressed: the record's codec bytes in the image.
  uint32_t compressed_size;
  const uint8_t* compressed;
  uint8_t pixels[kIconPixels];  // bottom row first; 0 transparent, 1 shadow

  // The shared empty icon: state 3, no caches, all pixels transparent.
  static IconBlock* empty_block();
  // Destroys the caches and frees the block.
  static void free_block(IconBlock* block);
};

using Icon = IconBlock*;

template <>
struct ValueTraits<Icon> : HandleTraits<IconBlock> {};

// How a freed icon's system icon and cursor are destroyed: board/icon.cpp
// installs it together with the makers of those objects. Without it the
// caches are simply dropped.
void icon_set_cache_release(void (*release)(IconBlock* icon));

// ---- Maps -------------------------------------------------------------------

struct MapCell {
  Icon icon;
  uint32_t param;  // values 1 to 3 and five flags, see MapField (board/map.h)
};

struct MapBlock {
  int32_t refs;
  int32_t width;     // cells, at least 1
  int32_t height;    // cells, at least 1
  MapCell cells[1];  // width x height, row by row from the bottom row

  std::ptrdiff_t cell_count() const { return std::ptrdiff_t{width} * height; }
  bool contains(int32_t x, int32_t y) const {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(width) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height);
  }
  // Inside the map only.
  MapCell& cell(int32_t x, int32_t y) { return cells[x + std::ptrdiff_t{y} * width]; }

  // The shared empty map: 1 x 1, the empty icon, parameter 0.
  static MapBlock* empty_block();
  static void free_block(MapBlock* block);
};

using Map = MapBlock*;

template <>
struct ValueTraits<Map> : HandleTraits<MapBlock> {};

// A new block (count 1) of width x height cells, each raised to at least 1;
// the cells are not initialised.
Map map_allocate(int32_t width, int32_t height);

// Gives a shared handle its own copy of the block (cells with their icons
// and parameters); a unique block is kept.
void map_make_unique(Map& map);

// ---- Pictures ---------------------------------------------------------------

struct PictureBlock {
  int32_t refs;
  int32_t state;  // an IconState: 0 opaque ... 3 unclassified, 4 compressed
  // Pixels, at least 1. Held in 32 bits so that the largest size, 32,768,
  // fits; the image stores them as 16-bit numbers.
  int32_t width;
  int32_t height;
  // While the state is kStateCompressed: the record's codec bytes in the image.
  uint32_t compressed_size;
  const uint8_t* compressed;
  uint8_t* pixels;  // width x height, bottom row first; null while compressed

  std::ptrdiff_t pixel_count() const { return std::ptrdiff_t{width} * height; }
  uint8_t* row(int32_t y) { return pixels + std::ptrdiff_t{y} * width; }

  // The shared empty picture: 32 x 32 transparent pixels, never freed.
  static PictureBlock* empty_block();
  static void free_block(PictureBlock* block);
};

using Picture = PictureBlock*;

template <>
struct ValueTraits<Picture> : HandleTraits<PictureBlock> {};

// ---- Sprites ----------------------------------------------------------------

// The look of a sprite, shared and reference-counted.
struct SpriteData {
  int32_t refs;
  int32_t phases;  // pictures per direction
  int32_t directions;
  int32_t rest_phases;  // 1 to phases: phases shown while standing
  int32_t delay;        // milliseconds per step
  int32_t level;        // drawing level; negative is under the icons
  double steps_per_cell;
  Picture* pictures;  // phases x directions; (phase, dir) is phase + phases * dir

  // The shared default look: 1 phase, 1 direction, delay 55, level 1000,
  // 8 steps per cell, the empty picture.
  static SpriteData* empty_block();
  static void free_block(SpriteData* block);
};

// A sprite's state on the board, one record per sprite variable slot.
struct Sprite {
  SpriteData* data;
  bool visible;
  bool moving;
  bool queued;
  bool animating;      // counting down its rest animation
  bool resting;        // in the rest-animation list (animating or about to)
  int32_t x, y;        // pixels: bottom-left corner of the drawn picture
  int32_t ticks;       // ticks until the next step
  int32_t steps_left;  // -1 when not moving
  int32_t phase;
  int32_t direction;
  double target_x, target_y;  // cells
  double cell_x, cell_y;      // current position in cells
  double step_x, step_y;
  double angle;             // radians
  int32_t requested_phase;  // -1 none
  bool status_shown;
  double status;  // -1.0 initially
};

// A new instance over the given data (no reference is taken).
Sprite sprite_new(SpriteData* data);

// Sprite records own one reference to their data.
template <>
struct ValueTraits<Sprite> {
  static constexpr bool plain = false;
  static constexpr int32_t first_capacity = 1024;
  static Sprite empty() { return sprite_new(SpriteData::empty_block()); }
  static void retain(const Sprite& s) { ++s.data->refs; }
  static void release(Sprite& s) {
    if (--s.data->refs == 0) SpriteData::free_block(s.data);
  }
};

// ---- Sounds -----------------------------------------------------------------

constexpr int32_t kFormatPcm = 1;

// Wave data with its format.
struct SoundBlock {
  int32_t refs;
  int32_t size;  // bytes of data
  int32_t sample_rate;
  int32_t format_tag;  // 1 PCM, else a compressed wave format
  int32_t channels;
  int32_t bits_per_sample;
  int32_t header_length;  // 0 for PCM; else the wave-format header at the start of data
  uint8_t* data;          // for image-backed blocks: inside the read-only image

  static SoundBlock* empty_block();
  static void free_block(SoundBlock* block);
};

using Sound = SoundBlock*;

template <>
struct ValueTraits<Sound> : HandleTraits<SoundBlock> {};

// ---- Music ------------------------------------------------------------------

// The bytes of a standard MIDI file.
struct MusicBlock {
  int32_t refs;
  int32_t size;      // bytes of the MIDI file
  int32_t reserved;  // not used by music
  uint8_t* data;     // for image-backed blocks: inside the read-only image

  static MusicBlock* empty_block();
  static void free_block(MusicBlock* block);
};

using Music = MusicBlock*;

template <>
struct ValueTraits<Music> : HandleTraits<MusicBlock> {};

}  // namespace values
