// The sprite properties of programs and the commands and functions of the
// two walkers (walker 1 is sprite 0, walker 2 sprite 1).
#include "board/sprite_functions.h"

#include <numbers>

#include "board/board.h"
#include "board/map.h"
#include "board/sprites.h"
#include "engine/compiler.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/run_loop.h"
#include "engine/structural_ids.h"
#include "engine/value_kinds.h"
#include "engine/variables.h"
#include "expressions/domain_entries.h"
#include "values/globals.h"

using namespace values;
using namespace engine;
using namespace expressions;

namespace board {

namespace {

using engine::Form;
using engine::kFormCount;
using engine::kGlobal;
using engine::kGlobalList;
using engine::kLocal;
using engine::kLocalList;

using enum ResultKind;

// Angles are in radians; walker_turn adds whole multiples of this.
constexpr double kQuarterTurn = std::numbers::pi / 2;

// Identifiers.
constexpr int32_t kVorStepId = 58;
constexpr int32_t kVorLeftId = 59;
constexpr int32_t kVorRightId = 60;
constexpr int32_t kVorBackId = 61;
constexpr int32_t kVor2StepId = 68;
constexpr int32_t kVor2LeftId = 69;
constexpr int32_t kVor2RightId = 70;
constexpr int32_t kVor2BackId = 71;
// The identifiers from here down each serve twice, as a command that sets and as a function that
// reads. The step and turn identifiers above are commands only.
constexpr int32_t kQuickId = 72;
constexpr int32_t kVor2QuickId = 74;
constexpr int32_t kVorFrontIconId = 76;
constexpr int32_t kVorDirId = 77;
constexpr int32_t kVorPosXId = 78;
constexpr int32_t kVorPosYId = 79;
constexpr int32_t kVor2FrontIconId = 80;
constexpr int32_t kVor2DirId = 81;
constexpr int32_t kVor2PosXId = 82;
constexpr int32_t kVor2PosYId = 83;
constexpr int32_t kVorTakePosId = 385;
constexpr int32_t kVor2TakePosId = 386;
// vor_value1 260, vor2_value1 261, ... vor2_value3 265, then the five flags
// of walker 1 and walker 2 in turn, 266 to 275.
constexpr int32_t kVorValue1Id = 260;
constexpr int32_t kVorFlag1Id = 266;

// The unsigned comparison covers both ends at once: -1 becomes 4,294,967,295 and fails against the
// count like a number that is too high. Callers must handle null.
Sprite* sprite_at(int32_t n) {
  return static_cast<uint32_t>(n) < static_cast<uint32_t>(g_sprites.count) ? &g_sprites[n]
                                                                           : nullptr;
}

// ---- Sprite properties ---------------------------------------------------------

long double x_of(int32_t n) {
  // A missing sprite reads as 0, here and in the other getters that go through sprite_at.
  const Sprite* s = sprite_at(n);
  return s ? s->cell_x : 0;
}
long double y_of(int32_t n) {
  const Sprite* s = sprite_at(n);
  return s ? s->cell_y : 0;
}
long double angle_of(int32_t n) {
  const Sprite* s = sprite_at(n);
  return s ? s->angle : 0;
}
long double next_phase_of(int32_t n) { return sprite_next_phase(n); }
long double status_of(int32_t n) {
  const Sprite* s = sprite_at(n);
  return s ? s->status : 0;
}
uint8_t moving_of(int32_t n) { return sprite_moving(n); }
uint8_t visible_of(int32_t n) {
  const Sprite* s = sprite_at(n);
  return s && s->visible;
}

// Pairs the new x with the target's y, not with the current one, so a sprite under way keeps the
// rest of its goal: heading for (5, 7), x = 9 makes the target (9, 7). Reading x gives cell_x,
// which is not the target.
void set_x(int32_t n, double x) {
  if (const Sprite* s = sprite_at(n)) sprite_set_target(n, x, s->target_y);
}
// The mirror of set_x: the x of the target is kept, so setting x and then y adds up to one target
// with both new values.
void set_y(int32_t n, double y) {
  if (const Sprite* s = sprite_at(n)) sprite_set_target(n, s->target_x, y);
}
void set_visible(int32_t n, uint8_t visible) { sprite_set_visible(n, visible != 0); }

// The sprite a property item addresses. Reads of list elements use the
// list's index and advance it.
template <Form F>
int32_t sprite_read_at(const ExecItem& item) {
  // Global items carry the sprite number itself, local ones a distance back from the end of the
  // buffer: with 12 sprites, data1 = 3 means sprite 9.
  if constexpr (F == kGlobal) return item.data1;
  if constexpr (F == kLocal) return g_sprites.count - item.data1;
  // A list without a descriptor falls back to offset 0, its first element.
  ListDescriptor* d = engine::list_descriptor(F, item);
  const int32_t i = d ? engine::advance_list_index(*d) : 0;
  return (F == kGlobalList ? item.data1 : g_sprites.count - item.data1) + i;
}

// Form and getter are template arguments, so each pair gives a handler of its own that needs
// nothing but the current item.
template <Form F, long double (*Get)(int32_t)>
long double number_read() {
  return Get(sprite_read_at<F>(engine::self()));
}

template <Form F, uint8_t (*Get)(int32_t)>
uint8_t logic_read() {
  return Get(sprite_read_at<F>(engine::self()));
}

// A property command as an assignment: the element is located by what it
// depended on before the value ran (the list index, the buffer's count),
// and a list's index advances last.
template <Form F, typename V, V (*Take)(), void (*Set)(int32_t, V)>
void property_command() {
  // Item, count and index are all noted before Take runs the value, because that may itself read
  // lists or change the sprite buffer.
  const ExecItem& item = engine::self();
  const int32_t count = g_sprites.count;
  int32_t i = 0;
  if constexpr (F == kGlobalList || F == kLocalList) {
    if (ListDescriptor* d = engine::list_descriptor(F, item)) i = d->index;
  }
  const V value = Take();
  // With 10 sprites noted and data1 = 4 this is sprite 6, even when running the value has made the
  // buffer longer.
  const int32_t first = F == kGlobal || F == kGlobalList ? item.data1 : count - item.data1;
  Set(first + i, value);
  if constexpr (F == kGlobalList || F == kLocalList) {
    // The descriptor is looked up again, not kept from above, since the value and the setter have
    // run in between.
    if (ListDescriptor* d = engine::list_descriptor(F, item)) engine::advance_list_index(*d);
  }
}

// Gives run_logic the form that property_command expects of its Take argument for uint8_t values.
uint8_t take_logic() { return engine::run_logic(); }

// The rules index this table with the form of the resolved reference, so its order, global, global
// list, local, local list, must match the values of Form. The same holds for the three tables
// below.
template <long double (*Get)(int32_t)>
const AnyHandler kNumberReads[kFormCount] = {
    engine::any(number_read<kGlobal, Get>), engine::any(number_read<kGlobalList, Get>),
    engine::any(number_read<kLocal, Get>), engine::any(number_read<kLocalList, Get>)};

template <uint8_t (*Get)(int32_t)>
const AnyHandler kLogicReads[kFormCount] = {
    engine::any(logic_read<kGlobal, Get>), engine::any(logic_read<kGlobalList, Get>),
    engine::any(logic_read<kLocal, Get>), engine::any(logic_read<kLocalList, Get>)};

// Besides the form, a command's handler fixes how its value is taken: double_param here,
// take_logic for the logic properties.
template <void (*Set)(int32_t, double)>
const AnyHandler kNumberCommands[kFormCount] = {
    engine::any(property_command<kGlobal, double, engine::double_param, Set>),
    engine::any(property_command<kGlobalList, double, engine::double_param, Set>),
    engine::any(property_command<kLocal, double, engine::double_param, Set>),
    engine::any(property_command<kLocalList, double, engine::double_param, Set>)};

template <void (*Set)(int32_t, uint8_t)>
const AnyHandler kLogicCommands[kFormCount] = {
    engine::any(property_command<kGlobal, uint8_t, take_logic, Set>),
    engine::any(property_command<kGlobalList, uint8_t, take_logic, Set>),
    engine::any(property_command<kLocal, uint8_t, take_logic, Set>),
    engine::any(property_command<kLocalList, uint8_t, take_logic, Set>)};

// A property item is a reference to its sprite variable: a read compiles to
// the handler of the reference's form, a command to that handler and its
// value (the first child, of the property's kind).
template <const AnyHandler (&Handlers)[kFormCount]>
bool read_rule(int32_t index) {
  // An item that does not resolve to a sprite variable makes the rule return false before any code
  // is appended.
  engine::Reference r;
  if (!engine::resolve_reference(ResultKind::kSprite, index, r)) return false;
  engine::code_append(Handlers[r.form], r.data1, r.data2);
  return true;
}

template <const AnyHandler (&Handlers)[kFormCount], ResultKind Value>
bool command_rule(int32_t index) {
  engine::Reference r;
  // Same resolution as in read_rule, but the handler is compiled together with the first child,
  // which is the value property_command takes at run time.
  if (!engine::resolve_reference(ResultKind::kSprite, index, r)) return false;
  return engine::compile_first_child_param(Value, Handlers[r.form], r.data1, r.data2, index);
}

// These four helpers tie a getter or setter to an identifier: the kind of the translation is the
// property's own kind for a read and kCommand for a setting.
template <long double (*Get)(int32_t)>
engine::Translation number_property(int32_t id) {
  return engine::custom(id, kNumber, read_rule<kNumberReads<Get>>);
}
template <uint8_t (*Get)(int32_t)>
engine::Translation logic_property(int32_t id) {
  return engine::custom(id, kLogic, read_rule<kLogicReads<Get>>);
}
template <void (*Set)(int32_t, double)>
engine::Translation number_setting(int32_t id) {
  return engine::custom(id, kCommand, command_rule<kNumberCommands<Set>, kNumber>);
}
template <void (*Set)(int32_t, uint8_t)>
engine::Translation logic_setting(int32_t id) {
  return engine::custom(id, kCommand, command_rule<kLogicCommands<Set>, kLogic>);
}

// ---- Walkers --------------------------------------------------------------------

// A walker's waiting: its current steps are finished first (the arrival
// that shows its standing phase may still follow), unless the run is
// being unwound.
void wait_for_walker(int32_t w) {
  // The sprite is looked up afresh on each pass, because the pump lets other work run and the
  // buffer may differ afterwards. The wait also ends when the sprite is gone or run_flags is set,
  // and callers are not told which it was.
  for (;;) {
    const Sprite* s = sprite_at(w);
    if (!s || s->steps_left <= 0 || engine::run_flags != 0) return;
    engine::run_loop_pump(true);
  }
}

// The cell is to be used only when this returns true; a missing sprite gives false. The same goes
// for front_cell.
bool walker_cell(int32_t w, MapPosition& cell) {
  const Sprite* s = sprite_at(w);
  return s && map_walker_cell(*s, cell);
}

bool front_cell(int32_t w, MapPosition& cell) {
  const Sprite* s = sprite_at(w);
  return s && map_walker_front_cell(*s, cell);
}

// Walker 1 waits for its step to end; walker 2 walks on while the program
// goes on.
template <int W>
void walker_step() {
  // Waiting comes first so that the cell in front is worked out from where the walker has ended
  // up. Two steps of walker 2 in a row therefore make two moves: the second waits for the first.
  wait_for_walker(W);
  MapPosition cell;
  // With no cell in front the target stays as it is and the command has no effect.
  if (front_cell(W, cell)) sprite_set_target(W, cell.x, cell.y);
  if (W == 0) wait_for_walker(W);
}

template <int W, int Quarters>
void walker_turn() {
  // The angle is read after the wait and the turn is added to it: 1 quarter turns left, -1 right,
  // and 2 adds pi. The sum is handed on without being brought back into one full turn.
  wait_for_walker(W);
  if (const Sprite* s = sprite_at(W)) sprite_set_direction(W, s->angle + Quarters * kQuarterTurn);
}

template <int W>
void walker_quick() {
  // The value is run before the wait, so it sees the state at the start of the command; the change
  // of visibility then follows the walker's steps.
  const bool visible = engine::run_logic() != 0;
  wait_for_walker(W);
  sprite_set_visible(W, visible);
}
template <int W>
uint8_t walker_visible() {
  return visible_of(W);
}

template <int W>
void walker_direction() {
  // Like walker_quick, the parameter is run first and the wait comes second. The sprite property
  // set_direction changes the angle without this wait.
  const double angle = engine::double_param();
  wait_for_walker(W);
  sprite_set_direction(W, angle);
}
template <int W>
long double walker_angle() {
  return angle_of(W);
}

// Goes through set_x and so keeps the y of the target. Unlike walker_step it does not wait,
// neither before nor after, for either walker.
template <int W>
void walker_x() {
  set_x(W, engine::double_param());
}
template <int W>
void walker_y() {
  set_y(W, engine::double_param());
}
template <int W>
long double walker_x_of() {
  return x_of(W);
}
template <int W>
long double walker_y_of() {
  return y_of(W);
}

// The board map, to be written: a block of its own first, so that no other
// map value that shares it sees the change.
MapBlock* writable_board() {
  // The board is map 0; with no maps there is nothing to write to and callers skip the change.
  if (g_maps.count == 0) return nullptr;
  map_make_unique(g_maps.data[0]);
  // The slot is read again after map_make_unique, which may have put another block there, so a
  // pointer to the board from before this call must not be used for writing.
  return g_maps.data[0];
}

using CellOf = bool (*)(int32_t w, MapPosition& cell);

// Puts an icon on a walker's cell (or the cell in front): nothing for the
// empty icon, a missing cell or the icon already there; otherwise after
// the walker's wait.
template <int W, CellOf Cell>
void walker_put_icon() {
  // The taken icon belongs to this function until the release at the end, which the paths that
  // change nothing reach as well.
  Icon icon = engine::Kind<kIcon>::take();
  MapPosition cell;
  // The order matters: Cell fills in the position that map_cell_icon then uses. It is worked out
  // once, before the wait, and not again afterwards.
  if (icon != IconBlock::empty_block() && Cell(W, cell) &&
      map_cell_icon(g_maps.get(0), cell.x, cell.y) != icon) {
    wait_for_walker(W);
    // The board is fetched only after the wait, as the program's other work may have replaced or
    // removed the map in the meantime.
    if (MapBlock* board = writable_board()) {
      map_set_cell_icon(board, cell.x, cell.y, icon);
      board_mark_cell_dirty(cell.x, cell.y);
    }
  }
  ValueTraits<Icon>::release(icon);
}

template <int W, CellOf Cell>
void walker_icon(Icon& result) {
  MapPosition cell;
  // Without a cell the result is the empty icon, the same value that walker_put_icon ignores.
  engine::assign_value(result, Cell(W, cell) ? map_cell_icon(g_maps.get(0), cell.x, cell.y)
                                             : IconBlock::empty_block());
}

// A field of the walker cell's parameter word.
template <int W>
uint32_t walker_word() {
  // Without a cell the word is 0, and value_of and flag_of take their field from that.
  MapPosition cell;
  return walker_cell(W, cell) ? map_cell_word(g_maps.get(0), cell.x, cell.y) : 0;
}

template <int W>
void store_field(MapField field, int32_t n) {
  // Without a cell the value is dropped, though its parameter has already been run by then. There
  // is no wait for the walker here.
  MapPosition cell;
  if (!walker_cell(W, cell)) return;
  // The word is read from the block being written and only the one field in it replaced, so the
  // cell's other values and flags stay as they were.
  if (MapBlock* board = writable_board())
    map_set_cell_word(board, cell.x, cell.y,
                      map_with_field(map_cell_word(board, cell.x, cell.y), field, n));
}

// Indexed by the template argument V, 0 to 2, for values 1 to 3.
constexpr const MapField* kValueFields[] = {&kMapValue1, &kMapValue2, &kMapValue3};

template <int W, int V>
void set_value() {
  // The parameter runs before store_field looks for the cell, so a value that moves the walker
  // decides which cell is written.
  store_field<W>(*kValueFields[V], int_param());
}
template <int W, int V>
long double value_of() {
  return map_field(walker_word<W>(), *kValueFields[V]);
}
template <int W, int F>
void set_flag() {
  // Any nonzero logic value is stored as 1.
  store_field<W>(kMapFlags[F], engine::run_logic() != 0);
}
template <int W, int F>
uint8_t flag_of() {
  return map_field(walker_word<W>(), kMapFlags[F]) != 0;
}

// These three name functions, not finished lists, which is why the tables call them with ().
constexpr auto kOneNumber = engine::one_child<kNumber>;
constexpr auto kOneLogic = engine::one_child<kLogic>;
constexpr auto kOneIcon = engine::one_child<kIcon>;

// The identifiers of walker W's value V and flag F.
constexpr int32_t value_id(int w, int v) { return kVorValue1Id + 2 * v + w; }
// Walkers alternate within each pair of numbers: flag_id(1, 3) is 266 + 6 + 1 = 273 and
// value_id(1, 2) is 260 + 4 + 1 = 265.
constexpr int32_t flag_id(int w, int f) { return kVorFlag1Id + 2 * f + w; }

// Command and function for the same W and V get the same identifier from value_id and differ only
// in kind; the flag helpers below do the same.
template <int W, int V>
engine::Translation value_command() {
  return engine::params(value_id(W, V), kCommand, set_value<W, V>, kOneNumber());
}
template <int W, int V>
engine::Translation value_function() {
  return entry_leaf(value_id(W, V), kNumber, engine::any(value_of<W, V>));
}
template <int W, int F>
engine::Translation flag_command() {
  return engine::params(flag_id(W, F), kCommand, set_flag<W, F>, kOneLogic());
}
template <int W, int F>
engine::Translation flag_function() {
  return entry_leaf(flag_id(W, F), kLogic, engine::any(flag_of<W, F>));
}

// The second argument of walker_turn counts quarter turns to the left. The last four entries are
// no commands but the icon functions, under the identifiers of the commands that put icons.
const engine::Translation kWalkerCommands[] = {
    engine::leaf(kVorStepId, kCommand, walker_step<0>),
    engine::leaf(kVorLeftId, kCommand, walker_turn<0, 1>),
    engine::leaf(kVorRightId, kCommand, walker_turn<0, -1>),
    engine::leaf(kVorBackId, kCommand, walker_turn<0, 2>),
    engine::leaf(kVor2StepId, kCommand, walker_step<1>),
    engine::leaf(kVor2LeftId, kCommand, walker_turn<1, 1>),
    engine::leaf(kVor2RightId, kCommand, walker_turn<1, -1>),
    engine::leaf(kVor2BackId, kCommand, walker_turn<1, 2>),
    engine::params(kQuickId, kCommand, walker_quick<0>, kOneLogic()),
    engine::params(kVor2QuickId, kCommand, walker_quick<1>, kOneLogic()),
    engine::params(kVorDirId, kCommand, walker_direction<0>, kOneNumber()),
    engine::params(kVor2DirId, kCommand, walker_direction<1>, kOneNumber()),
    engine::params(kVorPosXId, kCommand, walker_x<0>, kOneNumber()),
    engine::params(kVorPosYId, kCommand, walker_y<0>, kOneNumber()),
    engine::params(kVor2PosXId, kCommand, walker_x<1>, kOneNumber()),
    engine::params(kVor2PosYId, kCommand, walker_y<1>, kOneNumber()),
    engine::params(kVorFrontIconId, kCommand, walker_put_icon<0, front_cell>, kOneIcon()),
    engine::params(kVor2FrontIconId, kCommand, walker_put_icon<1, front_cell>, kOneIcon()),
    engine::params(kVorTakePosId, kCommand, walker_put_icon<0, walker_cell>, kOneIcon()),
    engine::params(kVor2TakePosId, kCommand, walker_put_icon<1, walker_cell>, kOneIcon()),
    engine::leaf(kVorFrontIconId, kIcon, walker_icon<0, front_cell>),
    engine::leaf(kVor2FrontIconId, kIcon, walker_icon<1, front_cell>),
    engine::leaf(kVorTakePosId, kIcon, walker_icon<0, walker_cell>),
    engine::leaf(kVor2TakePosId, kIcon, walker_icon<1, walker_cell>),
};

// A setter used as a template argument must have exactly the type void (int32_t, double), which
// these wrappers provide.
void set_direction(int32_t n, double angle) { sprite_set_direction(n, angle); }
void set_phase(int32_t n, double phase) { sprite_request_phase(n, phase); }
void set_status(int32_t n, double value) { sprite_set_status(n, value); }

// Identifiers with both a read and a setting appear twice, with different kinds. Moving has a read
// only, and the phase reads the next phase while its setting requests one.
const engine::Translation kSpriteProperties[] = {
    number_property<x_of>(kSpriteXId),           number_property<y_of>(kSpriteYId),
    number_property<angle_of>(kSpriteDirId),     logic_property<moving_of>(kSpriteMoveId),
    logic_property<visible_of>(kSpriteVisId),    number_property<next_phase_of>(kSpritePhaseId),
    number_property<status_of>(kSpriteStatusId), number_setting<set_x>(kSpriteXId),
    number_setting<set_y>(kSpriteYId),           number_setting<set_direction>(kSpriteDirId),
    logic_setting<set_visible>(kSpriteVisId),    number_setting<set_phase>(kSpritePhaseId),
    number_setting<set_status>(kSpriteStatusId),
};

}  // namespace

void register_sprite_translations() {
  // Built on the first call and, being static, kept in place afterwards. It holds the read side of
  // the walker properties and both sides of the cell values and flags.
  static const engine::Translation kWalkerFunctions[] = {
      entry_leaf(kQuickId, kLogic, engine::any(walker_visible<0>)),
      entry_leaf(kVor2QuickId, kLogic, engine::any(walker_visible<1>)),
      entry_leaf(kVorDirId, kNumber, engine::any(walker_angle<0>)),
      entry_leaf(kVor2DirId, kNumber, engine::any(walker_angle<1>)),
      entry_leaf(kVorPosXId, kNumber, engine::any(walker_x_of<0>)),
      entry_leaf(kVorPosYId, kNumber, engine::any(walker_y_of<0>)),
      entry_leaf(kVor2PosXId, kNumber, engine::any(walker_x_of<1>)),
      entry_leaf(kVor2PosYId, kNumber, engine::any(walker_y_of<1>)),
      // The values and flags of the walker cells.
      value_command<0, 0>(),
      value_command<0, 1>(),
      value_command<0, 2>(),
      value_command<1, 0>(),
      value_command<1, 1>(),
      value_command<1, 2>(),
      value_function<0, 0>(),
      value_function<0, 1>(),
      value_function<0, 2>(),
      value_function<1, 0>(),
      value_function<1, 1>(),
      value_function<1, 2>(),
      flag_command<0, 0>(),
      flag_command<0, 1>(),
      flag_command<0, 2>(),
      flag_command<0, 3>(),
      flag_command<0, 4>(),
      flag_command<1, 0>(),
      flag_command<1, 1>(),
      flag_command<1, 2>(),
      flag_command<1, 3>(),
      flag_command<1, 4>(),
      flag_function<0, 0>(),
      flag_function<0, 1>(),
      flag_function<0, 2>(),
      flag_function<0, 3>(),
      flag_function<0, 4>(),
      flag_function<1, 0>(),
      flag_function<1, 1>(),
      flag_function<1, 2>(),
      flag_function<1, 3>(),
      flag_function<1, 4>(),
  };
  engine::add_translations(kSpriteProperties);
  engine::add_translations(kWalkerCommands);
  // This table goes in through entries_register, as it contains the items made by entry_leaf; the
  // two tables above have none.
  entries_register(kWalkerFunctions);
}

}  // namespace board
