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

using namespace values;
using namespace engine;

namespace board {

namespace {

using enum ResultKind;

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
  const int32_t record = engine::tree_item(item).icon_index;
  const bool exists =
      static_cast<uint32_t>(record) < core::g_image.section_count(core::kSectionPicture) &&
      record < g_icons.count;
  engine::code_append_number(
      exists ? index_to_colour_number(icon_pixel(g_icons[record], kCentre, kCentre))
             : kWhiteNumber);
  return true;
}

constexpr engine::Param kMapIconParams[] = {
    engine::slot(ResultKind::kMap, 551),  // map [board]
    engine::slot(kNumber, 552, 0.0),      // x
    engine::slot(kNumber, 553, 0.0),      // y
};

const engine::Translation kTable[] = {
    engine::leaf(249, kIcon, empty_icon),  // icon_none
    engine::leaf(477, kIcon, empty_icon),  // icon_blank
    engine::params(554, kIcon, map_icon, kMapIconParams),
    engine::custom(301, kNumber, colour_const_rule),
};

}  // namespace

void register_icon_translations() { engine::add_translations(kTable); }

}  // namespace board
