// The picture operations that make new pixels from old ones: resizing,
// brightness and rotation. Their arithmetic is in extended precision, the
// precision the run-time evaluates numbers in, so that every rounding to a
// pixel position or a channel value falls the same way.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/palette.h"
#include "board/picture.h"
#include "board/picture_resample.h"
#include "board/picture_rounding.h"
#include "core/memory.h"

using namespace values;

namespace board {

namespace {

// Pi as a double, as programs have it: a turn by 2 pi, computed by a program,
// is then exactly a full turn.
constexpr long double kPi = 3.141592653589793238462643383279502884;

// An expanded copy of a picture's pixels, freed by its owner.
ExpandedPixel* expanded(const PictureBlock& picture) {
  ExpandedPixel* image = core::mem_allocate_array<ExpandedPixel>(picture.pixel_count());
  expand_pixels(picture.pixels, picture.pixel_count(), image);
  return image;
}

// A new picture of the expanded image's size holding its contraction.
Picture contracted(const ExpandedPixel* image, int32_t width, int32_t height, bool dither) {
  Picture picture = picture_create(width, height);
  contract_pixels(image, width, height, picture->pixels, dither);
  return picture;
}

// Nearest pixel: the source of position i of n is floor(i x (old / n)), the
// ratio a double, kept inside the source.
int32_t* nearest_sources(int32_t old_size, int32_t new_size) {
  int32_t* source = core::mem_allocate_array<int32_t>(new_size);
  const double ratio = static_cast<double>(old_size) / new_size;
  for (int32_t i = 0; i < new_size; ++i) {
    const long double position = std::floor(static_cast<long double>(i) * ratio);
    source[i] = std::min(static_cast<int32_t>(position), old_size - 1);
  }
  return source;
}

Picture resized_nearest(const PictureBlock& old, int32_t width, int32_t height) {
  Picture fresh = picture_create(width, height);
  int32_t* columns = nearest_sources(old.width, width);
  int32_t* rows = nearest_sources(old.height, height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* source = old.pixels + std::ptrdiff_t{rows[y]} * old.width;
    uint8_t* target = fresh->row(y);
    for (int32_t x = 0; x < width; ++x) target[x] = source[columns[x]];
  }
  core::mem_free(columns);
  core::mem_free(rows);
  return fresh;
}

// The axis that shrinks goes first, so the second pass has fewer pixels.
Picture resized_smooth(const PictureBlock& old, int32_t width, int32_t height, bool dither) {
  ExpandedPixel* image = expanded(old);
  int32_t w = old.width, h = old.height;
  auto rows = [&] {
    if (width == w) return;
    ExpandedPixel* out = core::mem_allocate_array<ExpandedPixel>(std::ptrdiff_t{width} * h);
    resample_rows(image, w, h, width, out);
    core::mem_free(image);
    image = out;
    w = width;
  };
  auto columns = [&] {
    if (height == h) return;
    ExpandedPixel* out = core::mem_allocate_array<ExpandedPixel>(std::ptrdiff_t{w} * height);
    resample_columns(image, w, h, height, out);
    core::mem_free(image);
    image = out;
    h = height;
  };
  if (height < h) {
    columns();
    rows();
  } else {
    rows();
    columns();
  }
  Picture fresh = contracted(image, width, height, dither);
  core::mem_free(image);
  return fresh;
}

// round(c x v) for a brightness scale c >= 0 and a channel value v, capped
// at 256; a scale that is not a number gives 0 (black), where the plain
// conversion would give an index far outside any table.
int32_t scaled_channel(long double scale, int32_t value) {
  const long double scaled = std::nearbyint(scale * value);
  if (!(scaled >= 0)) return 0;
  return scaled < 256 ? static_cast<int32_t>(scaled) : 256;
}

void brighten_dithered(Picture& picture, long double scale) {
  uint8_t channel[256];
  for (int32_t v = 0; v < 256; ++v)
    channel[v] = static_cast<uint8_t>(std::min(scaled_channel(scale, v), 255));
  ExpandedPixel* image = expanded(*picture);
  for (std::ptrdiff_t i = 0; i < picture->pixel_count(); ++i) {
    image[i].blue = channel[image[i].blue];
    image[i].green = channel[image[i].green];
    image[i].red = channel[image[i].red];
  }
  picture_replace(picture, contracted(image, picture->width, picture->height, true));
  core::mem_free(image);
}

// Every palette colour scaled and looked up in the colour table; a channel
// of 256 or more takes the table's last coordinate.
void brighten_in_place(Picture& picture, long double scale) {
  uint8_t map[kPaletteSize];
  map[kPaletteTransparent] = kPaletteTransparent;
  map[kPaletteShadow] = kPaletteShadow;
  auto coordinate = [&](uint8_t value) {
    const int32_t scaled = scaled_channel(scale, value);
    return scaled >= 256 ? 63 : scaled >> 2;
  };
  const uint8_t* table = colour_table();
  for (int32_t j = kPaletteFirstColour; j < kPaletteUsed; ++j) {
    const PaletteEntry& c = kStandardPalette[j];
    map[j] = table[coordinate(c.blue) * 4096 + coordinate(c.green) * 64 + coordinate(c.red)];
  }
  std::fill(map + kPaletteUsed, map + kPaletteSize, kPaletteBlack);
  picture_make_unique(picture);
  picture->state = kStateUnclassified;
  for (std::ptrdiff_t i = 0; i < picture->pixel_count(); ++i)
    picture->pixels[i] = map[picture->pixels[i]];
}

// The angle as a turn from 0 up to 2 pi. Negative angles are raised by
// whole multiples of 256 pi first; one too far below zero for that to end
// (or minus infinity) is reduced by the remainder instead.
long double turn_of(double angle) {
  long double a = angle;
  if (a < 0) {
    constexpr long double kRaisable = -256 * kPi * 4096;
    if (a > kRaisable) {
      while (a < 0) a += 256 * kPi;
    } else {
      a = std::fmod(a, 2 * kPi) + 2 * kPi;
    }
  }
  return std::fmod(a, 2 * kPi);
}

bool near(long double turn, long double target) {
  constexpr long double kEpsilon = 0.0001L;
  return turn > target - kEpsilon && turn < target + kEpsilon;
}

// A quarter turn counter-clockwise (left) or clockwise: the width and the
// height change places.
void quarter_turn(Picture& picture, bool left) {
  const PictureBlock& old = *picture;
  const int32_t width = old.height, height = old.width;
  Picture fresh = picture_create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* target = fresh->row(y);
    for (int32_t x = 0; x < width; ++x) {
      // Left: new (x, y) = old (y, old height - 1 - x); right: new (x, y) =
      // old (old width - 1 - y, x).
      const int32_t ox = left ? y : old.width - 1 - y;
      const int32_t oy = left ? old.height - 1 - x : x;
      target[x] = old.pixels[std::ptrdiff_t{oy} * old.width + ox];
    }
  }
  picture_replace(picture, fresh);
}

void half_turn(Picture& picture) {
  picture_make_unique(picture);
  picture->state = kStateUnclassified;
  std::reverse(picture->pixels, picture->pixels + picture->pixel_count());
}

int32_t rotated_size(long double size) {
  const long double rounded = std::nearbyint(size);
  if (!(rounded >= 1)) return 1;  // also not-a-number
  return rounded < kPictureMaxSize ? static_cast<int32_t>(rounded) : kPictureMaxSize;
}

// Any other angle: a new picture large enough for the turned one. Each new
// pixel, taken relative to the centre, is turned back by the angle and takes
// the source pixel it lands on, or 0 where it lands outside. Turning back
// (dx, dy) gives (dx cos l + dy sin l, dy cos l - dx sin l), which is the
// polar form rho cos(atan2(dy, dx) - l), rho sin(...) without its two
// extra functions per pixel.
void free_turn(Picture& picture, long double turn) {
  const PictureBlock& old = *picture;
  const int32_t w = old.width, h = old.height;
  const long double corner = std::atan2(static_cast<long double>(h), w);
  const long double diagonal =
      std::sqrt(static_cast<long double>(w) * w + static_cast<long double>(h) * h);
  // The quarter the turn lies in, 0 to 3 (a quotient that rounds up to 4
  // just below a full turn counts as 3).
  const long double quarter = std::floor(turn / (kPi / 2));
  const int32_t quadrant = quarter >= 3 ? 3 : quarter >= 2 ? 2 : quarter >= 1 ? 1 : 0;
  long double new_width, new_height;
  switch (quadrant) {
    case 0:
      new_width = diagonal * std::cos(turn - corner) + 0.4L;
      new_height = diagonal * std::sin(turn + corner) + 0.4L;
      break;
    case 1:
      new_width = 0.4L - diagonal * std::cos(turn + corner);
      new_height = diagonal * std::sin(turn - corner) + 0.4L;
      break;
    case 2:
      new_width = 0.4L - diagonal * std::cos(turn - corner);
      new_height = 0.4L - diagonal * std::sin(turn + corner);
      break;
    default:
      new_width = diagonal * std::cos(turn + corner) + 0.4L;
      new_height = 0.4L - diagonal * std::sin(turn - corner);
      break;
  }
  const int32_t width = rotated_size(new_width), height = rotated_size(new_height);
  Picture fresh = picture_create(width, height);
  std::memset(fresh->pixels, kPaletteTransparent, fresh->pixel_count());
  const long double c = std::cos(turn), s = std::sin(turn);
  if (std::isfinite(c) && std::isfinite(s)) {
    for (int32_t y = 0; y < height; ++y) {
      const long double dy = y - height / 2;
      uint8_t* target = fresh->row(y);
      for (int32_t x = 0; x < width; ++x) {
        const long double dx = x - width / 2;
        const long double sx = round_in_place(dx * c + dy * s) + w / 2;
        const long double sy = round_in_place(dy * c - dx * s) + h / 2;
        if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
          // Whole numbers inside the picture: exact as doubles.
          const auto column = static_cast<std::ptrdiff_t>(static_cast<double>(sx));
          const auto row = static_cast<std::ptrdiff_t>(static_cast<double>(sy));
          target[x] = old.pixels[row * w + column];
        }
      }
    }
  }
  picture_replace(picture, fresh);
}

}  // namespace

void picture_resize(Picture& picture, int32_t width, int32_t height, bool smooth, bool dither) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == picture->width && height == picture->height) return;
  picture_ensure_plain(picture);
  picture_replace(picture, smooth ? resized_smooth(*picture, width, height, dither)
                                  : resized_nearest(*picture, width, height));
}

void picture_brightness(Picture& picture, double factor, bool dither) {
  long double scale = std::fabs(static_cast<long double>(factor));
  if (scale > 1000) scale = 1000;
  if (scale == 1) return;
  picture_ensure_plain(picture);
  if (dither) {
    brighten_dithered(picture, scale);
  } else {
    brighten_in_place(picture, scale);
  }
}

void picture_rotate(Picture& picture, double angle, bool smooth, bool dither) {
  const long double turn = turn_of(angle);
  if (near(turn, 0)) return;
  picture_ensure_plain(picture);
  if (near(turn, kPi / 2)) {
    quarter_turn(picture, true);
  } else if (near(turn, kPi)) {
    half_turn(picture);
  } else if (near(turn, 3 * kPi / 2)) {
    quarter_turn(picture, false);
  } else {
    if (smooth) picture_resize(picture, 2 * picture->width, 2 * picture->height, false, false);
    free_turn(picture, turn);
    if (smooth)
      picture_resize(picture, (picture->width + 1) / 2, (picture->height + 1) / 2, true, dither);
  }
}

}  // namespace board
