// Compiler entries of the numeric functions that belong to other domains.
// Each entry fixes the parameters the compiler gives the item; the handler
// comes from the domain's own module, named here or set in a copy of the
// entry that the module registers. An entry whose handler is still missing
// is not registered, so its items compile to nothing and their parents fall
// back to their defaults.
//
// Not listed: the sprite properties (sprite_x ...), which are references to
// sprite variables and compile by the variable rules; colour_const, a
// constant the compiler takes from the item's own icon; return_code, whose
// module registers it with its command form.
#include "expressions/domain_entries.h"
#include "expressions/numeric.h"

using namespace engine;

namespace expressions {

namespace {

constexpr ResultKind kNumber = ResultKind::kNumber;
constexpr ResultKind kText = ResultKind::kText;

// The handler of an entry whose domain has not supplied one yet.
constexpr AnyHandler kPending = nullptr;

// No parameters: the domain's state alone.
engine::Translation leaf(int32_t id, AnyHandler handler = kPending) {
  return entry_leaf(id, kNumber, handler);
}

// One required parameter: the first child under kind.
template <ResultKind K>
engine::Translation child(int32_t id, AnyHandler handler = kPending) {
  return entry_child<K>(id, kNumber, handler);
}

// Named parameters, each with its default.
engine::Translation slots(int32_t id, std::span<const engine::Param> params,
                          AnyHandler handler = kPending) {
  return entry_slots(id, kNumber, params, handler);
}

// One optional parameter: the first child when it has one that compiles,
// else the kind's default (number 0, the empty picture, the board map).
template <ResultKind K>
inline constexpr engine::Param kOptional = engine::child(K);

template <ResultKind K>
engine::Translation optional(int32_t id, AnyHandler handler = kPending) {
  return entry_optional(id, kNumber, kOptional<K>, handler);
}

constexpr engine::Param kMapCellParams[] = {
    engine::slot(ResultKind::kMap, 551),  // map [board]
    engine::slot(kNumber, 552, 0.0),      // x
    engine::slot(kNumber, 553, 0.0),      // y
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
constexpr engine::Param kBoardColourParams[] = {
    engine::slot(kNumber, 422, 0.0),  // x
    engine::slot(kNumber, 423, 0.0),  // y
};
constexpr engine::Param kDateMakeParams[] = {
    engine::slot(kNumber, 488, 1601.0),  // year
    engine::slot(kNumber, 489, 1.0),     // month
    engine::slot(kNumber, 490, 1.0),     // day
    engine::slot(kNumber, 491, 0.0),     // hour
    engine::slot(kNumber, 492, 0.0),     // minute
    engine::slot(kNumber, 493, 0.0),     // second
    engine::slot(kNumber, 494, 0.0),     // millisecond
};
constexpr engine::Param kDialogBoxParams[] = {
    engine::slot(kText, 519),         // caption
    engine::slot(kText, 518),         // text
    engine::slot(kNumber, 520, 0.0),  // icon
    engine::slot(kNumber, 521, 0.0),  // buttons
    engine::slot(kNumber, 522, 1.0),  // default button
};

const engine::Translation kDomain[] = {
    // Walkers: direction, position, values of the cell under each walker.
    leaf(77),
    leaf(78),
    leaf(79),
    leaf(81),
    leaf(82),
    leaf(83),
    leaf(260),
    leaf(261),
    leaf(262),
    leaf(263),
    leaf(264),
    leaf(265),
    // Maps and pictures.
    optional<ResultKind::kMap>(549),
    optional<ResultKind::kMap>(550),
    slots(555, kMapCellParams),
    slots(556, kMapCellParams),
    slots(557, kMapCellParams),
    optional<ResultKind::kPicture>(687),
    optional<ResultKind::kPicture>(688),
    // Sprite clip rectangle.
    leaf(572),
    leaf(573),
    leaf(574),
    leaf(575),
    // Colours.
    slots(345, kColourBrightnessParams),
    slots(417, kColourRgbParams),
    slots(421, kBoardColourParams),
    // Date and time.
    leaf(484),
    child<kNumber>(485),
    child<kNumber>(486),
    slots(487, kDateMakeParams),
    child<kNumber>(495),
    child<kNumber>(496),
    child<kNumber>(497),
    child<kNumber>(498),
    child<kNumber>(499),
    child<kNumber>(500),
    child<kNumber>(501),
    child<kNumber>(502),
    // Keyboard, mouse and joysticks (joystick number, default 0).
    leaf(125),
    leaf(347),
    leaf(237),
    leaf(238),
    optional<kNumber>(585),
    optional<kNumber>(586),
    optional<kNumber>(587),
    // Windows and controls: the selection, creation (the new window number)
    // and the properties of the selected item.
    leaf(593),
    leaf(595),
    leaf(596),
    leaf(597),
    leaf(598),
    leaf(599),
    leaf(603),
    leaf(605),
    leaf(606),
    leaf(607),
    leaf(609),
    leaf(612),
    leaf(613),
    leaf(614),
    leaf(615),
    leaf(616),
    leaf(617),
    leaf(618),
    leaf(619),
    leaf(622),
    leaf(626),
    leaf(627),
    leaf(629),
    leaf(631),
    leaf(685),
    leaf(686),
    leaf(699),
    leaf(701),
    leaf(702),
    leaf(707),
    leaf(708),
    leaf(709),
    leaf(710),
    leaf(711),
    leaf(741),
    leaf(742),
    leaf(769),
    leaf(774),
    leaf(775),
    leaf(776),
    leaf(777),
    // Message box: the number of the button pressed.
    slots(517, kDialogBoxParams),
    // Sounds, music and CD audio.
    child<ResultKind::kSound>(530),
    child<ResultKind::kSound>(531),
    child<ResultKind::kSound>(533),
    leaf(640),
    leaf(415),
    leaf(416),
    leaf(431),
    leaf(432),
    leaf(433),
    leaf(434),
    leaf(435),
    leaf(436),
    // Files and disks.
    leaf(444),
    leaf(445),
    leaf(447),
    leaf(462),
    leaf(463),
    leaf(464),
    leaf(466),
    leaf(467),
    leaf(468),
    leaf(469),
    leaf(470),
    leaf(471),
    leaf(472),
    leaf(473),
    leaf(481),
    leaf(482),
    leaf(508),
    leaf(510),
    leaf(511),
    leaf(514),
    leaf(515),
    // External programs: the exit code of a command.
    child<kText>(583),
    // Language and code page.
    leaf(397),
    leaf(743),
};

}  // namespace

std::span<const engine::Translation> numeric_domain_entries() { return kDomain; }

const engine::Translation* numeric_domain_entry(int32_t id) { return entries_find(kDomain, id); }

engine::Translation numeric_entry(int32_t id, NumberHandler handler) {
  engine::Translation entry = *numeric_domain_entry(id);
  entry.handler = engine::any(handler);
  return entry;
}

}  // namespace expressions
