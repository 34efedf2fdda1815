/*
 * Checks the engine's identifier table and the lookups over it: by id, by name, by result kind and
 * by parameter slots. Two tests walk the whole table for the properties its entries must keep, so
 * that an id and a name each lead back to one entry; others compare chosen entries with
 * expectations written out by hand. Kinds are handled as bit masks, and a mask of 0 marks an entry
 * that supplies no result, as parameter slots do. The tests only read the table and share no
 * state, so their order does not matter.
 */
#include "engine/identifiers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

using enum ResultKind;

// The kind bits of the kinds given.
template <typename... Kinds>
constexpr uint16_t kinds(Kinds... of) {
  // The fold ors the bits together, so kinds(kCommand, kNumber) has exactly those two set. A fold
  // over | does not compile for an empty pack, hence the plain 0 in the case table for entries
  // without a kind. The cast is there because or-ing small integers yields an int.
  return static_cast<uint16_t>((kind_bit(of) | ...));
}

// One bit per kind, all set: with 3 kinds it would be (1 << 3) - 1 = 7, binary 111. It is derived
// from the count, so it grows with a new kind as long as the kinds fit in 16 bits.
constexpr uint16_t kAll = (1u << kResultKindCount) - 1;

// Copies the slot ids into a vector, so that a whole list can be compared, order included, in one
// expectation. A count of 0 gives an empty vector, which the table walk below takes as "no slots".
std::vector<int32_t> slots_of(int32_t function) {
  const IdentifierSlots slots = identifier_slots(function);
  return std::vector<int32_t>(slots.ids, slots.ids + slots.count);
}

TEST(IdentifierTable, IdsAscendInRangeAndNamesAreUniqueTokens) {
  const IdentifierTable table = identifier_table();
  // Without a lower bound on the size, an empty table would pass the loop below without checking
  // anything.
  ASSERT_GT(table.count, 600);
  std::set<std::string> names;
  for (int32_t i = 0; i < table.count; ++i) {
    const IdentifierInfo& e = table.entries[i];
    ASSERT_GE(e.id, 0);
    ASSERT_LT(e.id, kIdentifierLimit);
    // The first entry has no predecessor to compare with. The comparison is strict, so it rules
    // out a repeated id as well as a wrong order.
    if (i > 0) {
      ASSERT_LT(table.entries[i - 1].id, e.id);
    }
    // Must come before the std::string is built from the name, which is undefined for a null
    // pointer; the ASSERT form leaves the test at once.
    ASSERT_NE(e.name, nullptr) << e.id;
    const std::string name = e.name;
    ASSERT_FALSE(name.empty()) << e.id;
    for (char c : name) {
      // Names are written as single tokens in program texts.
      EXPECT_FALSE(std::isspace(static_cast<unsigned char>(c)) ||
                   std::isupper(static_cast<unsigned char>(c)))
          << e.id << " " << name;
    }
    // insert reports false in second when the name is already in the set. A name held by two
    // entries could not lead back to both ids.
    EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
    // No bit may be set above those of the known kinds; the largest mask allowed is kAll.
    EXPECT_LT(e.kinds, 1u << kResultKindCount) << e.id;
  }
}

TEST(IdentifierTable, EveryEntryRoundTripsByIdAndByName) {
  const IdentifierTable table = identifier_table();
  for (int32_t i = 0; i < table.count; ++i) {
    const IdentifierInfo& e = table.entries[i];
    // Compares addresses, not contents: the lookup has to return the table's own entry, and a
    // separate copy with equal fields would fail.
    EXPECT_EQ(identifier_info(e.id), &e);
    EXPECT_STREQ(identifier_name(e.id), e.name);
    EXPECT_EQ(identifier_by_name(e.name), e.id) << e.name;
  }
}

TEST(IdentifierTable, UnknownIdsAndNamesFindNothing) {
  // Covers both ends of the range (-1 and the first id past it), 20004, which is the slot code of
  // "then" rather than an id, and gaps between used ids.
  for (int32_t id : {-1, kIdentifierLimit, 20004, 50, 112, 298, 648, 682}) {
    EXPECT_EQ(identifier_info(id), nullptr) << id;
    EXPECT_EQ(identifier_name(id), nullptr) << id;
    EXPECT_FALSE(identifier_supplies(id, ResultKind::kNumber)) << id;
    EXPECT_EQ(identifier_slots(id).count, 0) << id;
  }
  // Lookup is by exact spelling: a change of case, a trailing space or an extra character must not
  // match. Failure is -1 because 0 is itself a valid id.
  for (const char* name : {"", "NUM", "num ", "vk_f13", "then_", "picture_0"}) {
    EXPECT_EQ(identifier_by_name(name), -1) << name;
  }
}

TEST(IdentifierTable, NamesAgreeWithTheVocabulary) {
  struct Case {
    int32_t id;
    const char* name;
  };
  const Case cases[] = {
      {1, "group"},
      {4, "then"},
      {10, "num_sign"},
      {16, "num"},
      // The digits are not numbered in digit order.
      {17, "0"},
      {21, "4"},
      {22, "5"},
      {23, "6"},
      {24, "7"},
      {25, "8"},
      {26, "9"},
      {27, "num_point"},
      {28, "num_exp"},
      {29, "="},
      {30, "<>"},
      {39, "+"},
      {42, "/"},
      {44, "picture"},
      {46, "music"},
      {51, "text"},
      {63, "logic"},
      {64, "text_const"},
      {72, "quick"},
      {98, "pi"},
      {105, "euler"},
      {113, "angle_0"},
      {120, "angle_315"},
      {134, "vk_f1"},
      {145, "vk_f12"},
      {146, "vk_a"},
      {171, "vk_z"},
      {172, "vk_num0"},
      {182, "vk_num_dot"},
      {186, "vk_num_div"},
      {187, "vk_num_enter"},
      {188, "vk_numlock"},
      {189, "vk_1"},
      {197, "vk_9"},
      {198, "vk_0"},
      {199, "vk_grave"},
      {209, "vk_slash"},
      {210, "vk_esc"},
      {216, "vk_menu"},
      {220, "vk_down"},
      {226, "vk_pgdn"},
      {229, "vk_pause"},
      {233, "vk_space"},
      {244, "command_line"},
      {246, "background"},
      {248, "repeat_num"},
      {255, "list_size"},
      {291, "text_pos"},
      {301, "colour_const"},
      {349, "zero_alt"},
      {350, "vk_rwin"},
      {353, "vk_ralt"},
      {397, "language"},
      {402, "comment"},
      {484, "clock_datetime"},
      {517, "dialog_box"},
      {518, "dialog_text"},
      {519, "dialog_caption"},
      {522, "dialog_default"},
      {528, "dialog_input_text"},
      {633, "angle_360"},
      {636, "sprite_phase"},
      {685, "label_center_new"},
      {713, "sound_play_speed"},
      {719, "dialog_file_masks"},
      {721, "dialog_file_names"},
      {737, "all_bits"},
      {743, "code_page"},
      {771, "window_close_request"},
      {777, "window_pos"},
      // Parameters that the vocabulary names and that take the free identifiers after
      // their function.
      {363, "mouse_region_x"},
      {366, "mouse_region_h"},
      {405, "mouse_cursor_pic"},
      {409, "mouse_cursor_h"},
      {543, "sound_speed_sound"},
      {544, "sound_speed_factor"},
      {546, "sound_tone_freq"},
      {547, "sound_tone_time"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(identifier_name(c.id), c.name) << c.id;
    EXPECT_EQ(identifier_by_name(c.name), c.id) << c.name;
  }
  // A slot code is the slot's id plus 20000 in both cases here: 4 gives 20004 and 3 gives 20003.
  EXPECT_EQ(slot_code(identifier_by_name("then")), 20004);
  EXPECT_EQ(slot_code(identifier_by_name("if_cond")), 20003);
  // The second name of 771 finds it; its own name stays the first-class one.
  EXPECT_EQ(identifier_by_name("window_may_close"), 771);
}

TEST(IdentifierTable, KindsFollowTheFamilies) {
  struct Case {
    int32_t id;
    uint16_t kinds;
  };
  const Case cases[] = {
      {0, kinds(kIcon)},                 // reads like `picture`, as a value only
      {3, 0},                            // a slot supplies nothing itself
      {17, kinds(kNumber)},              // digits are numbers outside `num`
      {43, kinds(kCommand, kNumber)},    // number variable: read and assign
      {44, kinds(kCommand, kIcon)},      // icon variable
      {47, kAll},                        // user-function call of any kind
      {49, kinds(kCommand, kSprite)},    // sprite variable
      {63, kinds(kCommand, kLogic)},     // logic variable
      {65, kinds(kLogic)},               // true
      {122, kinds(kCommand)},            // wait
      {245, kinds(kCommand, kNumber)},   // return_code
      {253, kinds(kLogic)},              // sprite_move has no command
      {255, kinds(kNumber)},             // list_size only reads
      {256, kinds(kCommand, kNumber)},   // list_index
      {301, kinds(kNumber)},             // colour_const
      {348, kinds(kCommand, kText)},     // key_char_wait
      {397, kinds(kCommand, kNumber)},   // language
      {402, 0},                          // comment is never compiled
      {477, kinds(kCommand, kIcon)},     // icon_blank
      {478, kinds(kCommand, kPicture)},  // picture_blank
      {479, kinds(kCommand, kSound)},    // sound_empty
      {529, kinds(kCommand, kLogic)},    // cd_eject
      {632, kinds(kCommand, kSprite)},   // sprite file write and read
      {638, kinds(kCommand, kLogic)},    // full_screen
      {640, kinds(kCommand, kNumber)},   // sound_position
      {700, kinds(kCommand, kPicture)},  // window_picture
      {751, kinds(kCommand, kText)},     // file_alias
      {771, kinds(kCommand, kLogic)},    // may-close command, close-request function
  };
  for (const Case& c : cases) {
    const IdentifierInfo* info = identifier_info(c.id);
    ASSERT_NE(info, nullptr) << c.id;
    EXPECT_EQ(info->kinds, c.kinds) << c.id << " " << info->name;
    // Goes through the kinds that are absent from the mask too, so a lookup that answers true too
    // often fails as well. Id 43, for example, must supply kCommand and kNumber and refuse the
    // rest.
    for (int k = 0; k < kResultKindCount; ++k) {
      const auto kind = static_cast<ResultKind>(k);
      EXPECT_EQ(identifier_supplies(c.id, kind), (c.kinds & kind_bit(kind)) != 0) << c.id;
    }
  }
}

TEST(IdentifierSlots, StatementsAndDomainFunctionsListTheirSlotsInOrder) {
  struct Case {
    const char* function;
    std::vector<int32_t> slots;
  };
  // Slots may be shared between functions: 8 serves both "while" and "repeat", and 292 several
  // text functions. The ids need not ascend either, as {293, 292} for "text_pos" shows.
  const Case cases[] = {
      {"if", {3, 4, 5}},
      {"while", {7, 8}},
      {"repeat", {248, 8}},
      {"case", {12, 13, 15}},
      {"case_on", {14}},
      {"text_pos", {293, 292}},
      {"text_left_part", {278, 292}},
      {"text_from_pos", {280, 292}},
      {"text_mid_part", {282, 283, 292}},
      {"text_line_of", {382, 292}},
      {"date_make", {488, 489, 490, 491, 492, 493, 494}},
      {"dialog_box", {519, 518, 520, 521, 522}},
      {"dialog_input", {519, 525, 526, 527, 528}},
      {"dialog_open", {519, 721, 719, 720}},
      {"dialog_save", {519, 721, 719, 720}},
      {"mouse_region", {363, 364, 365, 366}},
      {"mouse_cursor", {405, 406, 407, 408, 409}},
      {"sound_speed", {543, 544}},
      {"sound_tone", {546, 547}},
      {"board_line", {303, 304, 309, 310, 311, 312}},
      {"board_fill_rectangle", {303, 319, 320, 321, 322}},
      {"board_text", {368, 303, 369, 370, 371, 372, 373, 374, 375, 376, 377, 378, 379}},
      {"background_disp", {388, 389, 390, 391, 392, 393, 394}},
      {"map_copy", {551, 552, 553, 564, 565, 566, 567, 568}},
      {"colour_brightness", {303, 346}},
  };
  for (const Case& c : cases) {
    const int32_t id = identifier_by_name(c.function);
    // An unknown name would give -1, whose slot list is empty; stopping here reports the name
    // itself instead of a puzzling list mismatch.
    ASSERT_GE(id, 0) << c.function;
    EXPECT_EQ(slots_of(id), c.slots) << c.function;
  }
  // sound_play keeps the vocabulary's parameter order, with its numbered speed fourth.
  const std::vector<int32_t> play = slots_of(identifier_by_name("sound_play"));
  // The size has to hold before play[3] is read and before the loop below indexes play_names,
  // which has six entries.
  ASSERT_EQ(play.size(), 6u);
  EXPECT_EQ(play[3], 713);
  const char* play_names[] = {"sound_play_sound", "sound_play_volume", "sound_play_balance",
                              "sound_play_speed", "sound_play_loop",   "sound_play_stop"};
  for (size_t i = 0; i < play.size(); ++i) EXPECT_STREQ(identifier_name(play[i]), play_names[i]);
}

TEST(IdentifierSlots, SlotsAreEntriesThatSupplyNoResultAndAppearOncePerFunction) {
  const IdentifierTable table = identifier_table();
  // Counts the entries that reach the inner checks, so that the test cannot pass merely because
  // the slot lists came back empty.
  int32_t functions_with_slots = 0;
  for (int32_t i = 0; i < table.count; ++i) {
    const std::vector<int32_t> slots = slots_of(table.entries[i].id);
    if (slots.empty()) continue;
    ++functions_with_slots;
    // Made afresh for each function, since a slot may recur in another function's list but not
    // within one.
    std::set<int32_t> seen;
    for (int32_t slot : slots) {
      const IdentifierInfo* info = identifier_info(slot);
      ASSERT_NE(info, nullptr) << table.entries[i].name << " slot " << slot;
      EXPECT_EQ(info->kinds, 0) << info->name;
      EXPECT_TRUE(seen.insert(slot).second) << table.entries[i].name << " repeats " << slot;
      // A slot must not be mistaken for a function of its own.
      EXPECT_EQ(identifier_slots(slot).count, slot == 13 ? 1 : 0) << info->name;
    }
  }
  EXPECT_GT(functions_with_slots, 40);
  // Functions of one parameter take their first child.
  for (const char* name : {"sqrt", "not", "text_len", "key_down", "joystick_x", "map_width"}) {
    // A count of 0 is the expected answer for these: no slot is listed for the single parameter.
    EXPECT_EQ(identifier_slots(identifier_by_name(name)).count, 0) << name;
  }
}

}  // namespace
