// What the builder puts into the image: flags, references, data positions,
// names, IMPORT and the scrambling of texts.
#include <gtest/gtest.h>

#include <cstring>

#include "board/image_codec.h"
#include "core/image.h"
#include "tools_fixture.h"

using namespace core;

namespace tools::testing {
namespace {

using core::kSectionGlobal;
using core::kSectionLocal;
using core::kSectionProgram;

const char* const kProgramSource = R"(languages en cs
global
  function main
  real score = 7
  list enemies
    list_size 3
    real ex = 1
  sprite hero
    sprite_x = 2
function main
  iparam
    real a = 4
  body
    !real score
      5
    sprite_x hero
      real a
    real ex
)";

TEST(Builder, TreeFlagsFollowTheIndentation) {
  ImageModel m = build_model(kProgramSource);
  ASSERT_EQ(m.items[0].size(), 9u);
  ASSERT_EQ(m.items[2].size(), 7u);
  const uint32_t kC = core::kItemHasChildren, kN = core::kItemHasNext, kD = core::kItemDisabled,
                 kI = core::kItemInDisabled;
  // Top-level items have no parent, so no has_next.
  const uint32_t global_flags[] = {0, 0, kC, kC | kN, kC, 0, 0, kC, 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(item(m, kSectionGlobal, k).flags, global_flags[k]) << k;
  const uint32_t program_flags[] = {kC, kC | kN | kD, kC | kI, kI, kC | kN, 0, 0};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(item(m, kSectionProgram, k).flags, program_flags[k]) << k;
  // The digit 5 inside the disabled assignment is the identifier 22.
  EXPECT_EQ(item(m, kSectionProgram, 3).function_id, 22);
}

TEST(Builder, ReferencesNameDeclarationsInScope) {
  ImageModel m = build_model(kProgramSource);
  auto ref = [&](int k) {
    const auto& it = item(m, kSectionProgram, k);
    return std::array<int32_t, 2>{it.ref_section, it.ref_index};
  };
  EXPECT_EQ(ref(1), (std::array<int32_t, 2>{kSectionGlobal, 1}));  // score
  EXPECT_EQ(ref(4), (std::array<int32_t, 2>{kSectionGlobal, 8}));  // hero's sprite_x property
  EXPECT_EQ(ref(5), (std::array<int32_t, 2>{kSectionLocal, 2}));   // the parameter a
  EXPECT_EQ(ref(6), (std::array<int32_t, 2>{kSectionGlobal, 6}));  // the list member ex
  // Functions link declaration -> definition -> body.
  EXPECT_EQ(item(m, kSectionGlobal, 0).data_section, kSectionLocal);
  EXPECT_EQ(item(m, kSectionGlobal, 0).data_index, 0);
  EXPECT_EQ(item(m, kSectionLocal, 0).data_section, kSectionProgram);
  EXPECT_EQ(item(m, kSectionLocal, 0).data_index, 0);
}

TEST(Builder, NamesAndValuesFillTheSectionsInItemOrder) {
  ImageModel m = build_model(kProgramSource);
  // Names first, then values, GLOBAL before LOCAL; the definition shares the
  // declaration's name.
  std::vector<std::string> names;
  for (const auto& t : m.texts) names.push_back(t[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"main", "score", "enemies", "ex", "hero", "a"}));
  EXPECT_EQ(item(m, kSectionLocal, 0).name_index, item(m, kSectionGlobal, 0).name_index);
  std::vector<double> reals;
  for (uint64_t bits : m.reals) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    reals.push_back(d);
  }
  EXPECT_EQ(reals, (std::vector<double>{7, 1, 2, 4}));
  EXPECT_EQ(item(m, kSectionGlobal, 8).data_section, core::kSectionReal);
  EXPECT_EQ(item(m, kSectionGlobal, 8).data_index, 2);
  // A sprite without a value gets the default sprite record.
  ASSERT_EQ(m.sprites.size(), 1u);
  EXPECT_EQ(m.sprites[0].level, 1000);
  EXPECT_EQ(item(m, kSectionGlobal, 7).data_index, 0);
  // list_size holds its size as digit children, not as data.
  EXPECT_EQ(item(m, kSectionGlobal, 3).data_section, -1);
  EXPECT_EQ(item(m, kSectionGlobal, 5).function_id, 20);
}

TEST(Builder, ImportListsIdentifiersInOrderOfFirstUse) {
  ImageModel m = build_model(kProgramSource);
  std::vector<std::string> names;
  const Bytes& d = m.import.data;
  for (size_t at = 0; at < d.size(); at += 1 + d[at])
    names.emplace_back(reinterpret_cast<const char*>(&d[at + 1]), d[at]);
  ASSERT_GE(names.size(), 8u);
  EXPECT_EQ(names[0], "function");
  EXPECT_EQ(names[1], "real");
  EXPECT_EQ(names[2], "list");
  EXPECT_EQ(names[3], "list_size");
  EXPECT_EQ(names[4], "num");
  EXPECT_EQ(names[5], "3");
  EXPECT_EQ(m.import.count, names.size());
  // Built-in items point at their name; the digit 5 was first used in PROGRAM.
  EXPECT_EQ(item(m, kSectionGlobal, 1).ref_index, 1);
  EXPECT_EQ(names.at(item(m, kSectionProgram, 3).ref_index), "5");
}

TEST(Builder, ScrambledImagesStoreTextsAsTheConstantMinusEachByte) {
  SourceProgram p = parse_source("languages en\nglobal\n  real Az\n", "t.vsrc");
  for (bool scrambled : {false, true}) {
    p.scrambled = scrambled;
    Bytes image = write_image(build_image(p));
    EXPECT_EQ(std::memcmp(image.data(), scrambled ? "REL\1" : "VOR\1", 4), 0);
    core::ProgramImage checked;
    core::Problem problem;
    ASSERT_TRUE(core::check_image(image.data(), image.size(), checked, problem)) << problem.text;
    const uint8_t* text = checked.section_data(core::kSectionText);
    EXPECT_EQ(core::read_u32(text), 9u);         // language id
    EXPECT_EQ(core::read_u32(text + 4), 1252u);  // code page
    EXPECT_EQ(core::read_u32(text + 8), 2u);     // length of "Az"
    uint8_t a = text[12], z = text[13];
    EXPECT_EQ(a, scrambled ? static_cast<uint8_t>(core::kTextScramble - 'A') : 'A');
    EXPECT_EQ(z, scrambled ? static_cast<uint8_t>(core::kTextScramble - 'z') : 'z');
    uint32_t blocks = checked.entries[core::kSectionText].extra[1];  // a packed field
    EXPECT_EQ(blocks, 1u);
  }
}

TEST(Builder, TextsAreStoredInTheirLanguagesCodePage) {
  ImageModel m = build_model(
      "languages en cs ru\nglobal\n  text t = \"caf\xC3\xA9\" "
      "cs:\"\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\" "
      "ru:\"\xD0\xB4\xD0\xB0\"\n");
  ASSERT_EQ(m.texts.size(), 2u);                      // the name "t" and the value
  EXPECT_EQ(m.texts[1][0], "caf\xE9");                // cp1252
  EXPECT_EQ(m.texts[1][1], "\x9Elu\x9Dou\xE8k\xFD");  // cp1250
  EXPECT_EQ(m.texts[1][2], "\xE4\xE0");               // cp1251
  EXPECT_EQ(m.languages[2].code_page, 1251);
}

TEST(Builder, SourcesMayStartWithAByteOrderMarkAndUseCrLf) {
  ImageModel m = build_model("\xEF\xBB\xBFlanguages en\r\nglobal\r\n  real x = 1\r\n");
  EXPECT_EQ(m.items[0].size(), 1u);
  EXPECT_EQ(m.texts.at(0)[0], "x");
}

TEST(Builder, CallArgumentsNameTheCalleesParameters) {
  ImageModel m = build_model(R"(languages en
global
  function main
  function add
function main
  real x = 1
  body
    function add
      real b
        real x
function add
  iparam
    real x = 0
    real b = 0
  body
    wait
)");
  // main's LOCAL: 0 function, 1 x; add's: 2 function, 3 iparam, 4 x, 5 b.
  EXPECT_EQ(item(m, kSectionProgram, 1).ref_section, kSectionGlobal);
  EXPECT_EQ(item(m, kSectionProgram, 1).ref_index, 1);
  EXPECT_EQ(item(m, kSectionProgram, 2).ref_index, 5);  // the argument for add's b
  EXPECT_EQ(item(m, kSectionProgram, 3).ref_index, 1);  // inside it, main's own x
  EXPECT_EQ(item(m, kSectionLocal, 2).data_index, 4);   // add's body is the second root
}

TEST(Builder, PicturesCanBeDrawnWithCharacters) {
  ImageModel m = build_model(R"(languages en
pictures
  3 2 chars ".=0" "o=80" "x=223"
    .ox
    xx.
)");
  Bytes pixels;
  ASSERT_EQ(m.pictures.size(), 1u);
  ASSERT_TRUE(board::image_codec_decode_exactly(m.pictures[0].data, 3, 6, pixels));
  EXPECT_EQ(pixels, (Bytes{223, 223, 0, 0, 80, 223}));  // bottom row first
}

TEST(Builder, ItemsNameTheirOwnIconByLabel) {
  ImageModel m = build_model(R"(languages en
icons
  red: fill 2
  green: fill 80
function main
  body
    console_out
      colour_const {icon=green}
)");
  EXPECT_EQ(item(m, kSectionProgram, 2).function_id, 301);
  EXPECT_EQ(item(m, kSectionProgram, 2).icon_index, 1);
  EXPECT_EQ(item(m, kSectionProgram, 1).icon_index, -1);
}

}  // namespace
}  // namespace tools::testing
