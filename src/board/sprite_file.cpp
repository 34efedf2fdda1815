/*
 * Turns a sprite's look into one block of bytes and back. Saving gathers the pictures into one
 * pixel buffer, packs it with the image codec behind a fixed-size head and writes everything at
 * once. Loading checks the header, reads the palette and pixels, and only then creates the sprite
 * data, so a refused file leaves no half-built block. Both use the shared state in g_files:
 * loading moves or restores its read position, and either sets its error flag when it gives up.
 */
#include "board/sprite_file.h"

#include <algorithm>
#include <cstring>

#include "board/image_codec.h"
#include "board/palette.h"
#include "board/picture.h"
#include "core/memory.h"
#include "engine/exec.h"
#include "engine/value_kinds.h"
#include "system/files.h"

using namespace core;
using namespace values;
using namespace engine;
using namespace sys;

namespace board {

namespace {

constexpr int32_t kSpriteFileId = 632;

constexpr char kMagic[4] = {'V', 'S', 'P', 'R'};
constexpr int32_t kHeaderSize = 40;
constexpr int32_t kWrittenColours = 224;
constexpr int32_t kLengthAt = kHeaderSize + 4 * kWrittenColours;  // 936
constexpr int32_t kDataAt = kLengthAt + 4;                        // 940
constexpr uint16_t kCompressed = 1;

// Every code of the image codec takes at least a byte's worth of bits per
// 22 bytes it produces (a run of 22 in six bits); more pixels than this
// cannot come out of a stream of `length` bytes.
constexpr int64_t most_pixels_from(int64_t length) { return length * 30 + 22; }

// Filled field by field by header_valid; the values may be relied on only when that returned true.
struct Header {
  int32_t phases, directions, rest_phases;
  uint16_t width, height;
  int32_t delay, level;
  double steps_per_cell;
  uint16_t colours, compression;
};

// Copies bytes instead of casting the pointer, so the position in the buffer need not be aligned.
int32_t i32_at(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool header_valid(const uint8_t* bytes, Header& h) {
  if (std::memcmp(bytes, kMagic, 4) != 0) return false;
  h.phases = i32_at(bytes + 4);
  h.directions = i32_at(bytes + 8);
  h.rest_phases = i32_at(bytes + 12);
  h.width = u16_at(bytes + 16);
  h.height = u16_at(bytes + 18);
  h.delay = i32_at(bytes + 20);
  h.level = i32_at(bytes + 24);
  std::memcpy(&h.steps_per_cell, bytes + 28, 8);
  h.colours = u16_at(bytes + 36);
  h.compression = u16_at(bytes + 38);
  auto within = [](int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; };
  // The phases beyond the rest phases have their own limit: 1,100 phases with 50 rest phases leave
  // 1,050 and are refused, though 1,100 alone would pass. A NaN in steps_per_cell fails its
  // comparison and is refused too.
  return within(h.phases, 1, 2048) && within(h.directions, 1, 1024) &&
         within(h.rest_phases, 1, 1024) && h.rest_phases <= h.phases &&
         h.phases - h.rest_phases <= 1024 && within(h.width, 1, kPictureMaxSize) &&
         within(h.height, 1, kPictureMaxSize) && within(h.delay, 0, 3600000) &&
         h.steps_per_cell >= 0 && h.steps_per_cell <= 1000000 && within(h.colours, 10, 256) &&
         h.compression <= kCompressed;
}

// The pixels of every picture, as the file holds them; null when the file
// cannot hold them all.
uint8_t* read_pixels(const Header& h, int64_t total, int64_t left) {
  // Each length is tested against the bytes left before a buffer is allocated. The caller owns the
  // returned buffer and frees it with mem_free.
  if (h.compression != kCompressed) {
    if (total > left) return nullptr;
    uint8_t* pixels = static_cast<uint8_t*>(core::mem_allocate(total));
    file_read_block(pixels, static_cast<int32_t>(total));
    return pixels;
  }
  if (left < 4) return nullptr;
  const uint32_t length = file_read_dword();
  // A 10-byte stream can give at most 10 * 30 + 22 = 322 pixels, so a short file claiming huge
  // pictures is refused before the large allocation.
  if (length > left - 4 || total > most_pixels_from(length)) return nullptr;
  uint8_t* stream = static_cast<uint8_t*>(core::mem_allocate(length));
  file_read_block(stream, static_cast<int32_t>(length));
  uint8_t* pixels = static_cast<uint8_t*>(core::mem_allocate(total));
  // A stream that ends early leaves the rest of the pictures transparent.
  std::memset(pixels, kPaletteTransparent, total);
  board::image_codec_decode(stream, length, h.width, pixels, total);
  core::mem_free(stream);
  return pixels;
}

// Takes a reference on the shared empty block, so callers can drop the result just as they drop a
// newly made one.
SpriteData* default_look() {
  SpriteData* data = SpriteData::empty_block();
  ++data->refs;
  return data;
}

void save_command() {
  Sprite sprite = engine::Kind<ResultKind::kSprite>::take();
  sprite_file_save(*sprite.data);
  engine::Kind<ResultKind::kSprite>::release(sprite);
}

// The sprite takes over the reference that sprite_file_load returns, on failure as well, and gives
// up the one it held on its former look.
void load_function(Sprite& result) {
  SpriteData* data = sprite_file_load();
  SpriteData* old = result.data;
  result.data = data;
  if (--old->refs == 0) SpriteData::free_block(old);
}

// The same identifier stands twice, told apart by its kind: as a command it saves its one sprite
// parameter, as a sprite value it loads.
const engine::Translation kTable[] = {
    engine::params(kSpriteFileId, ResultKind::kCommand, save_command,
                   engine::one_child<ResultKind::kSprite>()),
    engine::leaf(kSpriteFileId, ResultKind::kSprite, load_function),
};

}  // namespace

SpriteData* sprite_file_load() {
  const int32_t start = g_files.read.position;
  const int64_t size = file_read_size();
  // Zeroed first, so that bytes a short read does not deliver cannot pass for a magic or a valid
  // size.
  uint8_t header[kHeaderSize] = {};
  file_read_block(header, kHeaderSize);
  Header h;
  auto fail = [&] {
    g_files.read.position = start;
    g_files.error = true;
    return default_look();
  };
  if (size < 0 || !header_valid(header, h)) return fail();

  PaletteEntry colours[kPaletteSize] = {};
  file_read_block(colours, 4 * h.colours);
  // The file's own colour for the transparent entry is replaced before the mapping. The shadow
  // entry is replaced only from 224 colours up; a 16-colour file leaves it alone.
  colours[kPaletteTransparent] = kStandardPalette[kPaletteTransparent];
  if (h.colours >= kWrittenColours) colours[kPaletteShadow] = kStandardPalette[kPaletteShadow];
  uint8_t map[kPaletteSize];
  map_bitmap_colours(colours, h.colours, map);

  // Computed in 64 bits: two pictures of 32,768 x 32,768 make 2,147,483,648 pixels, one more than
  // INT32_MAX, and are refused below before anything is allocated.
  const int64_t picture_size = int64_t{h.width} * h.height;
  const int64_t pictures = int64_t{h.phases} * h.directions;
  const int64_t total = picture_size * pictures;
  const int64_t left = size - g_files.read.position;
  uint8_t* pixels = total <= INT32_MAX ? read_pixels(h, total, left) : nullptr;
  if (!pixels) return fail();

  SpriteData* data = sprite_data_new(h.phases, h.directions);
  data->rest_phases = h.rest_phases;
  data->delay = h.delay;
  data->level = h.level;
  data->steps_per_cell = h.steps_per_cell;
  for (int64_t n = 0; n < pictures; ++n) {
    Picture picture = picture_create(h.width, h.height);
    const uint8_t* from = pixels + n * picture_size;
    for (int64_t i = 0; i < picture_size; ++i) picture->pixels[i] = map[from[i]];
    // Each slot still holds its reference to the empty picture from sprite_data_new, which must go
    // before the slot is overwritten.
    ValueTraits<Picture>::release(data->pictures[n]);
    data->pictures[n] = picture;
  }
  core::mem_free(pixels);
  return data;
}

void sprite_file_save(const SpriteData& data) {
  // The first picture sets the size written to the header for all of them.
  const Picture first = data.pictures[0];
  const int32_t width = first->width, height = first->height;
  const int64_t pictures = int64_t{data.phases} * data.directions;
  const int64_t picture_size = int64_t{width} * height;
  const int64_t total = picture_size * pictures;
  // The file is written with one write; one that large cannot be.
  if (kDataAt + board::image_codec_max_encoded_size(total) > INT32_MAX) {
    g_files.error = true;
    return;
  }
  // All pictures side by side; one of another size (which no section or
  // file gives) contributes what fits and transparent pixels for the rest.
  uint8_t* pixels = static_cast<uint8_t*>(core::mem_allocate(total));
  for (int64_t n = 0; n < pictures; ++n) {
    Picture picture = data.pictures[n];
    // Must come before the pixels are read directly, by memcpy or through row.
    picture_ensure_plain(picture);
    uint8_t* to = pixels + n * picture_size;
    if (picture->width == width && picture->height == height) {
      std::memcpy(to, picture->pixels, picture_size);
      continue;
    }
    std::memset(to, kPaletteTransparent, picture_size);
    for (int32_t y = 0; y < height && y < picture->height; ++y)
      std::memcpy(to + int64_t{y} * width, picture->row(y), std::min(width, picture->width));
  }

  uint8_t* file = static_cast<uint8_t*>(
      core::mem_allocate(kDataAt + board::image_codec_max_encoded_size(total)));
  // The codec writes straight to its final place behind the head, whose length field can be filled
  // in only once the encoded size is known.
  const int32_t length =
      static_cast<int32_t>(board::image_codec_encode(pixels, total, width, file + kDataAt));
  core::mem_free(pixels);
  std::memcpy(file, kMagic, 4);
  auto put32 = [&](int32_t at, int32_t v) { std::memcpy(file + at, &v, 4); };
  auto put16 = [&](int32_t at, uint16_t v) { std::memcpy(file + at, &v, 2); };
  put32(4, data.phases);
  put32(8, data.directions);
  put32(12, data.rest_phases);
  put16(16, static_cast<uint16_t>(width));
  put16(18, static_cast<uint16_t>(height));
  put32(20, data.delay);
  put32(24, data.level);
  std::memcpy(file + 28, &data.steps_per_cell, 8);
  put16(36, kWrittenColours);
  put16(38, kCompressed);
  std::memcpy(file + kHeaderSize, kStandardPalette.data(), 4 * kWrittenColours);
  put32(kLengthAt, length);
  // Only the bytes in use are written: 940 plus the encoded length, not the whole worst-case
  // buffer.
  file_write_block(file, kDataAt + length);
  core::mem_free(file);
}

void register_sprite_file_translations() { engine::add_translations(kTable); }

}  // namespace board
