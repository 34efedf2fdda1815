#include "board/picture_functions.h"

#include <cmath>
#include <cstdlib>

#include "board/palette.h"
#include "board/picture.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/value_kinds.h"
#include "expressions/domain_entries.h"

using namespace values;
using namespace engine;

namespace board {

namespace {

using enum ResultKind;

using PictureKind = engine::Kind<kPicture>;

// A value parameter in a holder of its own.
template <ResultKind K>
struct Held {
  typename engine::Kind<K>::T value = engine::Kind<K>::take();
  ~Held() { engine::Kind<K>::release(value); }
};

void picture_blank(Picture& result) { picture_set_empty(result); }

// The operations work on the picture parameter, evaluated into the result:
// copy on write keeps any other holder of its block unchanged.
void picture_mirror_x(Picture& result) {
  engine::run_value(result);
  picture_mirror_horizontal(result);
}

void picture_mirror_y(Picture& result) {
  engine::run_value(result);
  picture_mirror_vertical(result);
}

// A size in pixels from cells; beyond +-32,768 pixels it counts as absent.
bool present(int32_t pixels) { return std::abs(static_cast<int64_t>(pixels)) <= kPictureMaxSize; }

// A size computed to keep the proportions, within +-32,768.
int32_t proportional(long double size) {
  const long double rounded = std::nearbyint(size);
  if (rounded > kPictureMaxSize) return kPictureMaxSize;
  if (rounded < -kPictureMaxSize) return -kPictureMaxSize;
  return static_cast<int32_t>(rounded);
}

// picture_resize: sizes in cells. An absent size follows the other one in
// the picture's proportions; a negative size mirrors the picture in that
// direction, before enlarging it (fewer pixels to move) or after reducing.
// Every block has pixels, so only a size of 0 gives the empty picture.
void picture_resize_function(Picture& result) {
  engine::run_value(result);
  int32_t w = coord_param();
  int32_t h = coord_param();
  const bool smooth = engine::run_logic();
  const bool dither = engine::run_logic();
  const bool has_w = present(w), has_h = present(h);
  if (!has_w && !has_h) return;
  const int32_t width = result->width, height = result->height;
  if (!has_w) w = proportional(static_cast<long double>(h) / height * width);
  if (!has_h) h = proportional(static_cast<long double>(height) * w / width);
  if (w == 0 || h == 0) {
    picture_set_empty(result);
    return;
  }
  const bool wider = std::abs(w) > width, taller = std::abs(h) > height;
  if (w < 0 && wider) picture_mirror_horizontal(result);
  if (h < 0 && taller) picture_mirror_vertical(result);
  picture_resize(result, std::abs(w), std::abs(h), smooth, dither);
  if (w < 0 && !wider) picture_mirror_horizontal(result);
  if (h < 0 && !taller) picture_mirror_vertical(result);
}

void picture_brightness_function(Picture& result) {
  engine::run_value(result);
  const double factor = engine::double_param();
  const bool dither = engine::run_logic();
  picture_brightness(result, factor, dither);
}

void picture_rotate_function(Picture& result) {
  engine::run_value(result);
  const double angle = engine::double_param();
  const bool smooth = engine::run_logic();
  const bool dither = engine::run_logic();
  picture_rotate(result, angle, smooth, dither);
}

void picture_mask(Picture& result) {
  engine::run_value(result);
  Held<kPicture> mask;
  picture_apply_mask(result, mask.value);
}

void map_picture(Picture& result) {
  Held<ResultKind::kMap> map;
  picture_replace(result, picture_from_map(map.value));
}

void icon_picture(Picture& result) {
  Held<ResultKind::kIcon> icon;
  picture_replace(result, picture_from_icon(icon.value));
}

// Sizes in cells; the size is known before the pixels are decoded.
long double picture_width() { return Held<kPicture>().value->width / 32.0L; }
long double picture_height() { return Held<kPicture>().value->height / 32.0L; }

// colour_rgb: components from 0 to 1.
long double colour_rgb() {
  const int32_t red = colour_part_param();
  const int32_t green = colour_part_param();
  const int32_t blue = colour_part_param();
  return colour_number(red, green, blue);
}

// colour_brightness: the colour's shade on the scale of its group, from
// black (0) over the darker shades to the base colour (1); greys use the
// twelve greys from black to white.
long double colour_brightness() {
  const int32_t index = colour_param();
  const long double brightness = engine::double_param();
  int32_t base =
      (index - kPaletteFirstColour) / kPaletteGroupSize * kPaletteGroupSize + kPaletteFirstColour;
  int32_t steps = kPaletteGroupSize + 1;
  if (base >= kPaletteFirstGrey) {
    base = kPaletteFirstGrey;
    steps = kPaletteGreyCount;
  }
  int32_t k = round_extended_to_int(brightness * (steps - 1));
  if (k >= steps) k = steps - 1;
  if (k <= 0) return 0;  // also a brightness that is not a number
  return index_to_colour_number(static_cast<uint8_t>(base + steps - 1 - k));
}

constexpr engine::Param kPictureParam = engine::child(kPicture);
constexpr engine::Param kMapParam = engine::child(ResultKind::kMap);
constexpr engine::Param kIconParam = engine::child(ResultKind::kIcon);

constexpr engine::Param kResizeParams[] = {
    engine::slot(kPicture, 691),            // picture
    engine::slot(kNumber, 693, 2000000.0),  // width [absent]
    engine::slot(kNumber, 694, 2000000.0),  // height [absent]
    engine::slot(kLogic, 695, 0.0),         // smooth [false]
    engine::slot(kLogic, 696, 1.0),         // dither [true]
};
constexpr engine::Param kBrightnessParams[] = {
    engine::slot(kPicture, 691),      // picture
    engine::slot(kNumber, 723, 1.0),  // factor [1]
    engine::slot(kLogic, 724, 0.0),   // dither [false]
};
constexpr engine::Param kRotateParams[] = {
    engine::slot(kPicture, 691),      // picture
    engine::slot(kNumber, 726, 0.0),  // angle [0]
    engine::slot(kLogic, 727, 0.0),   // smooth [false]
    engine::slot(kLogic, 732, 1.0),   // dither [true]
};
constexpr engine::Param kMaskParams[] = {
    engine::slot(kPicture, 691),  // picture
    engine::slot(kPicture, 766),  // mask
};

template <typename F>
engine::Translation optional(int32_t id, const engine::Param& param, F handler) {
  return expressions::entry_optional(id, kPicture, param, engine::any(handler));
}

const engine::Translation kTable[] = {
    engine::leaf(478, kPicture, picture_blank),
    optional(689, kPictureParam, picture_mirror_x),
    optional(690, kPictureParam, picture_mirror_y),
    engine::params(692, kPicture, picture_resize_function, kResizeParams),
    engine::params(722, kPicture, picture_brightness_function, kBrightnessParams),
    engine::params(725, kPicture, picture_rotate_function, kRotateParams),
    optional(730, kMapParam, map_picture),
    optional(731, kIconParam, icon_picture),
    engine::params(765, kPicture, picture_mask, kMaskParams),
};

constexpr engine::Param kColourBrightnessParams[] = {
    engine::slot(kNumber, 303, 16777215.0),  // colour [white]
    engine::slot(kNumber, 346, 1.0),         // brightness
};
constexpr engine::Param kColourRgbParams[] = {
    engine::slot(kNumber, 418, 0.0),  // red
    engine::slot(kNumber, 419, 0.0),  // green
    engine::slot(kNumber, 420, 0.0),  // blue
};

// The sizes of a picture (the empty picture when left out) and the colour
// numbers.
const engine::Translation kNumbers[] = {
    expressions::entry_optional(687, kNumber, kPictureParam, engine::any(picture_width)),
    expressions::entry_optional(688, kNumber, kPictureParam, engine::any(picture_height)),
    expressions::entry_slots(345, kNumber, kColourBrightnessParams, engine::any(colour_brightness)),
    expressions::entry_slots(417, kNumber, kColourRgbParams, engine::any(colour_rgb)),
};

}  // namespace

void register_picture_translations() {
  engine::add_translations(kTable);
  expressions::entries_register(kNumbers);
}

}  // namespace board
