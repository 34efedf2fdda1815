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

namespace {

constexpr ResultKind kLogic = ResultKind::kLogic;
constexpr ResultKind kNumber = ResultKind::kNumber;

// The handler of an entry whose domain has not supplied one yet.
constexpr LogicHandler kPending = nullptr;

exec::Translation leaf(int32_t id, LogicHandler handler = kPending) {
  return domain_entries::leaf(id, kLogic, exec::any(handler));
}

template <ResultKind K>
exec::Translation child(int32_t id, LogicHandler handler = kPending) {
  return domain_entries::child<K>(id, kLogic, exec::any(handler));
}

exec::Translation slots(int32_t id, std::span<const exec::Param> params,
                        LogicHandler handler = kPending) {
  return domain_entries::slots(id, kLogic, params, exec::any(handler));
}

// The joystick number, 0 when left out.
constexpr exec::Param kJoystickParam = exec::child(kNumber);

exec::Translation joystick(int32_t id, LogicHandler handler = kPending) {
  return domain_entries::optional(id, kLogic, kJoystickParam, exec::any(handler));
}

// sound_test: with a sound, whether that sound plays; without, whether the
// output device is open.
constexpr exec::Param kSoundParam = exec::child(ResultKind::kSound);

exec::Translation sound_test(int32_t id, LogicHandler with_sound = kPending,
                             LogicHandler without_sound = kPending) {
  return domain_entries::with_or_without(id, kLogic, kSoundParam, exec::any(with_sound),
                                         exec::any(without_sound));
}

constexpr exec::Param kMapCellParams[] = {
    exec::slot(ResultKind::kMap, 551),  // map [board]
    exec::slot(kNumber, 552, 0.0),      // x
    exec::slot(kNumber, 553, 0.0),      // y
};
constexpr exec::Param kMouseRegionParams[] = {
    exec::slot(kNumber, 363, 0.0),  // x
    exec::slot(kNumber, 364, 0.0),  // y
    exec::slot(kNumber, 365, 0.0),  // width
    exec::slot(kNumber, 366, 0.0),  // height
};

const exec::Translation kDomain[] = {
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

std::span<const exec::Translation> logic_domain_entries() { return kDomain; }

const exec::Translation* logic_domain_entry(int32_t id) {
  return domain_entries::find(kDomain, id);
}

exec::Translation logic_entry(int32_t id, LogicHandler handler) {
  exec::Translation entry = *logic_domain_entry(id);
  entry.handler = exec::any(handler);
  return entry;
}
