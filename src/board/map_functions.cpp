#include "board/icon_map_functions.h"
#include "board/map.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/value_kinds.h"
#include "expressions/domain_entries.h"

using namespace values;
using namespace engine;
using namespace expressions;

namespace board {

namespace {

using enum ResultKind;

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

// The map, the board's when left out.
constexpr engine::Param kMapParam = engine::child(kMap);
constexpr engine::Param kMapCellParams[] = {
    engine::slot(kMap, 551),          // map [board]
    engine::slot(kNumber, 552, 0.0),  // x
    engine::slot(kNumber, 553, 0.0),  // y
};

const engine::Translation kCellTable[] = {
    entry_optional(549, kNumber, kMapParam, engine::any(map_width)),
    entry_optional(550, kNumber, kMapParam, engine::any(map_height)),
    entry_slots(555, kNumber, kMapCellParams, engine::any(map_value<kMapValue1>)),
    entry_slots(556, kNumber, kMapCellParams, engine::any(map_value<kMapValue2>)),
    entry_slots(557, kNumber, kMapCellParams, engine::any(map_value<kMapValue3>)),
    entry_slots(558, kLogic, kMapCellParams, engine::any(map_flag<0>)),
    entry_slots(559, kLogic, kMapCellParams, engine::any(map_flag<1>)),
    entry_slots(560, kLogic, kMapCellParams, engine::any(map_flag<2>)),
    entry_slots(561, kLogic, kMapCellParams, engine::any(map_flag<3>)),
    entry_slots(562, kLogic, kMapCellParams, engine::any(map_flag<4>)),
};

}  // namespace

void register_map_translations() {
  engine::add_translations(kTable);
  entries_register(kCellTable);
}

}  // namespace board
