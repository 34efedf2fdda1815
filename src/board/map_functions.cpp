#include "board/icon_map_functions.h"
#include "board/map.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/value_kinds.h"
#include "expressions/logic.h"
#include "expressions/numeric.h"

using namespace values;
using namespace engine;
using namespace expressions;

namespace board {

namespace {

constexpr ResultKind kMap = ResultKind::kMap;
constexpr ResultKind kNumber = ResultKind::kNumber;

// The map parameter in a holder of its own.
struct MapParam {
  Map map = engine::Kind<kMap>::take();
  ~MapParam() { ValueTraits<Map>::release(map); }
};

// The parameter word of the cell named by the map, x and y parameters.
uint32_t cell_word_param() {
  MapParam m;
  const int32_t x = int_param();
  const int32_t y = int_param();
  return map_cell_word(m.map, x, y);
}

long double map_width() { return MapParam().map->width; }
long double map_height() { return MapParam().map->height; }

template <const MapField& F>
long double map_value() {
  return map_field(cell_word_param(), F);
}

template <int N>
uint8_t map_flag() {
  return map_field(cell_word_param(), kMapFlags[N]) != 0;
}

// map_copy: the destination with a block of the source copied in.
void map_copy(Map& result) {
  MapParam destination;
  const int32_t x = int_param();
  const int32_t y = int_param();
  MapParam source;
  const int32_t sx = int_param();
  const int32_t sy = int_param();
  const int32_t w = int_param();
  const int32_t h = int_param();
  engine::assign_value(result, destination.map);
  map_copy_block(result, x, y, source.map, sx, sy, w, h);
}

// map_new: sizes truncated; below 1 the board map's.
void map_new_function(Map& result) {
  const int32_t width = trunc_to_int(engine::double_param());
  const int32_t height = trunc_to_int(engine::double_param());
  map_new_board_sized(result, width, height);
}

constexpr engine::Param kMapCopyParams[] = {
    engine::slot(kMap, 551),                    // map [board]
    engine::slot(kNumber, 552, 0.0),            // x
    engine::slot(kNumber, 553, 0.0),            // y
    engine::slot(kMap, 564),                    // source map [board]
    engine::slot(kNumber, 565, 0.0),            // source x
    engine::slot(kNumber, 566, 0.0),            // source y
    engine::slot(kNumber, 567, kMapWholeSize),  // width
    engine::slot(kNumber, 568, kMapWholeSize),  // height
};
constexpr engine::Param kMapNewParams[] = {
    engine::slot(kNumber, 747, 0.0),  // width
    engine::slot(kNumber, 748, 0.0),  // height
};

const engine::Translation kTable[] = {
    engine::params(563, kMap, map_copy, kMapCopyParams),
    engine::params(746, kMap, map_new_function, kMapNewParams),
};

}  // namespace

void register_map_translations() {
  static const engine::Translation kCellTable[] = {
      numeric_entry(549, map_width),
      numeric_entry(550, map_height),
      numeric_entry(555, map_value<kMapValue1>),
      numeric_entry(556, map_value<kMapValue2>),
      numeric_entry(557, map_value<kMapValue3>),
      logic_entry(558, map_flag<0>),
      logic_entry(559, map_flag<1>),
      logic_entry(560, map_flag<2>),
      logic_entry(561, map_flag<3>),
      logic_entry(562, map_flag<4>),
  };
  engine::add_translations(kTable);
  engine::add_translations(kCellTable);
}

}  // namespace board
