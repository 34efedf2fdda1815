// Compiler entries of the logic functions that belong to other domains. Each
// entry fixes the parameters the compiler gives the item; the handler comes
// from the domain's own module and is filled in here. An entry whose handler
// is still missing is not registered, so its items compile to nothing and
// their parents fall back to their defaults.
//
// Not listed: sprite_move and sprite_vis, which are properties of sprite
// variables and compile by the variable rules; console, which its module
// registers together with its command form.
#include "expressions/domain_entries.h"
#include "expressions/logic.h"

using namespace engine;

namespace expressions {

namespace {

constexpr ResultKind kLogic = ResultKind::kLogic;
constexpr ResultKind kNumber = ResultKind::kNumber;

// The handler of an entry whose domain has not supplied one yet.
constexpr LogicHandler kPending = nullptr;

engine::Translation leaf(int32_t id, LogicHandler handler = kPending) {
  return entry_leaf(id, kLogic, engine::any(handler));
}

template <ResultKind K>
engine::Translation child(int32_t id, LogicHandler handler = kPending) {
  return entry_child<K>(id, kLogic, engine::any(handler));
}

engine::Translation slots(int32_t id, std::span<const engine::Param> params,
                          LogicHandler handler = kPending) {
  return entry_slots(id, kLogic, params, engine::any(handler));
}

// The joystick number, 0 when left out.
constexpr engine::Param kJoystickParam = engine::child(kNumber);

engine::Translation joystick(int32_t id, LogicHandler handler = kPending) {
  return entry_optional(id, kLogic, kJoystickParam, engine::any(handler));
}

// sound_test: with a sound, whether that sound plays; without, whether the
// output device is open.
constexpr engine::Param kSoundParam = engine::child(ResultKind::kSound);

engine::Translation sound_test(int32_t id, LogicHandler with_sound = kPending,
                               LogicHandler without_sound = kPending) {
  return entry_with_or_without(id, kLogic, kSoundParam, engine::any(with_sound),
                               engine::any(without_sound));
}

constexpr engine::Param kMapCellParams[] = {
    engine::slot(ResultKind::kMap, 551),  // map [board]
    engine::slot(kNumber, 552, 0.0),      // x
    engine::slot(kNumber, 553, 0.0),      // y
};
constexpr engine::Param kMouseRegionParams[] = {
    engine::slot(kNumber, 363, 0.0),  // x
    engine::slot(kNumber, 364, 0.0),  // y
    engine::slot(kNumber, 365, 0.0),  // width
    engine::slot(kNumber, 366, 0.0),  // height
};

const engine::Translation kDomain[] = {
    // Walkers: quick mode, flags of the cell under each walker.
    leaf(72),
    leaf(74),
    leaf(266),
    leaf(267),
    leaf(268),
    leaf(269),
    leaf(270),
    leaf(271),
    leaf(272),
    leaf(273),
    leaf(274),
    leaf(275),
    // Flags of a map cell.
    slots(558, kMapCellParams),
    slots(559, kMapCellParams),
    slots(560, kMapCellParams),
    slots(561, kMapCellParams),
    slots(562, kMapCellParams),
    // Keyboard (a key code; the lock keys) and mouse (buttons, clicks, a
    // region, a window number).
    child<kNumber>(124),
    leaf(354),
    leaf(355),
    leaf(356),
    leaf(357),
    leaf(235),
    leaf(236),
    leaf(358),
    leaf(359),
    leaf(360),
    leaf(361),
    slots(362, kMouseRegionParams),
    child<kNumber>(740),
    // Joystick buttons.
    joystick(588),
    joystick(589),
    joystick(590),
    joystick(591),
    // Windows and controls: flags of the selected item and of the current
    // window; full-screen mode.
    leaf(242),
    leaf(243),
    leaf(601),
    leaf(602),
    leaf(604),
    leaf(611),
    leaf(620),
    leaf(621),
    leaf(628),
    leaf(703),
    leaf(704),
    leaf(705),
    leaf(706),
    leaf(749),
    leaf(770),
    leaf(771),
    leaf(772),
    leaf(773),
    leaf(638),
    // Sounds, music and CD audio.
    sound_test(383),
    child<ResultKind::kSound>(532),
    leaf(641),
    leaf(413),
    leaf(414),
    leaf(429),
    leaf(430),
    leaf(529),
    // Files: creating, deleting and testing a named file; copying and moving
    // the read file; attributes of the read file; the error and Unicode flags.
    child<ResultKind::kText>(439),
    child<ResultKind::kText>(440),
    child<ResultKind::kText>(441),
    child<ResultKind::kText>(442),
    leaf(450),
    leaf(451),
    leaf(454),
    leaf(455),
    leaf(456),
    leaf(457),
    leaf(458),
    leaf(459),
    leaf(460),
    leaf(461),
    leaf(509),
    leaf(729),
};

}  // namespace

std::span<const engine::Translation> logic_domain_entries() { return kDomain; }

const engine::Translation* logic_domain_entry(int32_t id) { return entries_find(kDomain, id); }

engine::Translation logic_entry(int32_t id, LogicHandler handler) {
  engine::Translation entry = *logic_domain_entry(id);
  entry.handler = engine::any(handler);
  return entry;
}

}  // namespace expressions
