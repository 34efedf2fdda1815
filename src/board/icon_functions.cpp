#include "board/icon.h"
#include "board/icon_map_functions.h"
#include "board/map.h"
#include "board/palette.h"
#include "core/image.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/value_kinds.h"
#include "expressions/domain_entries.h"
#include "values/globals.h"

namespace {

constexpr ResultKind kIcon = ResultKind::kIcon;
constexpr ResultKind kNumber = ResultKind::kNumber;

void empty_icon(Icon& result) { engine::assign_value(result, IconBlock::empty_block()); }

// map_icon: the icon of a cell, or the empty icon outside the map.
void map_icon(Icon& result) {
  Map map = engine::Kind<ResultKind::kMap>::take();
  const int32_t x = int_param();
  const int32_t y = int_param();
  // The result takes its reference before the map holder lets go of its own.
  engine::assign_value(result, map_cell_icon(map, x, y));
  ValueTraits<Map>::release(map);
}

// colour_const: the colour of the centre pixel of the icon the item shows in
// the editor, a PICTURE record; white when there is no such record. The
// program cannot change the loaded icons before it runs, so the colour is a
// constant of the compiled code.
constexpr int32_t kWhiteNumber = 16777215;
constexpr int32_t kCentre = kIconSize / 2;

bool colour_const_rule(int32_t item) {
  const int32_t record = compiler::item(item).icon_index;
  const bool exists =
      static_cast<uint32_t>(record) < image::g_image.section_count(image::kPicture) &&
      record < g_icons.count;
  compiler::append_number(
      exists ? index_to_colour_number(icon_pixel(g_icons[record], kCentre, kCentre))
             : kWhiteNumber);
  return true;
}

constexpr exec::Param kMapIconParams[] = {
    exec::slot(ResultKind::kMap, 551),  // map [board]
    exec::slot(kNumber, 552, 0.0),      // x
    exec::slot(kNumber, 553, 0.0),      // y
};

const exec::Translation kTable[] = {
    exec::leaf(249, kIcon, empty_icon),  // icon_none
    exec::leaf(477, kIcon, empty_icon),  // icon_blank
    exec::params(554, kIcon, map_icon, kMapIconParams),
    exec::custom(301, kNumber, colour_const_rule),
};

// The functions over state that other modules own.
constexpr exec::Param kBackgroundIconParams[] = {
    exec::slot(kNumber, 398, 0.0),  // x
    exec::slot(kNumber, 399, 0.0),  // y
};

const exec::Translation kDomain[] = {
    domain_entries::slots(396, kIcon, kBackgroundIconParams, nullptr),  // background_icon
    domain_entries::leaf(630, kIcon, nullptr),                          // window_icon
};

}  // namespace

void register_icon_translations() {
  exec::add_translations(kTable);
  domain_entries::add_ready(kDomain);
}

const exec::Translation* icon_domain_entry(int32_t id) { return domain_entries::find(kDomain, id); }
