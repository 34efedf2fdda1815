// Building a source, dumping the image and building the dump gives the same
// image byte for byte, and the dump of a plain source reads like it.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/media_import.h"
#include "tools_fixture.h"

namespace tools::testing {
namespace {

// Takes programs through the dumper and the builder and compares the resulting image with the
// first one byte for byte. Named sources in a table feed one parameterised test; the tests after
// it walk the project's own programs, compare a dump's text with its source, and alter or assemble
// images that no source describes. Most of the work is in the fixture's rebuild, which reads an
// image, prints its dump, expects no notes and builds that text again. The image is the measure,
// since differently written sources can give the same one.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  const char* source;
};

const Case kCases[] = {
    {"empty", "languages en\n"},
    {"no_languages", "languages\n"},
    {"hello",
     R"(languages en cs
global
  function main
  text greeting = "Hello" cs:"Ahoj světe"
function main
  iparam
    command_line
  oparam
    return_code
  body
    console_out
      text greeting
    return_code 0
)"},
    {"declarations",
     R"(languages en de
global
  group "Player" de:"Spieler"
    real score = -12.75
    logic alive = true
    logic odd = 5
    text motto = "" de:"Guten Tag"
    real "two words" = 1e+300
  list enemies
    list_size 5
    list_index = 2
    list_auto = 1
    real enemy_x = 3
    text enemy_name
  sprite hero
    sprite_x = 1.5
    sprite_y = 2
    sprite_vis = true
  function main
function main
  body
    sprite_x hero
      +
        sprite_x hero
        0.03125
    real enemy_x 7
    list_index enemies 0
    !real score 3
    comment "explains nothing"
)"},
    {"statements",
     R"(languages en
global
  function main
  function twice
  real n = 0
function main
  body
    if
      if_cond
        >
          real n
          10
      then
        real n
          -
            real n
            1
      else
        break
    while
      while_cond
        true
      while_body
        group
          wait 1
          !group
            wait 2
    real n
      function twice
        real x
          real n
function twice
  iparam
    real x = 0
  oparam
    real result = 0
  body
    real result
      *
        real x
        2
)"},
    {"literals",
     R"(languages en cs
global
  function main
function main
  body
    console_out "quote \" backslash \\ tab \t raw \x01 high \xFF"
    num "12"
    num
      [10]
    -1.5E-3
    .5
    007
    [999]
    [17]
    "" {icon=4}
    12 {name=3}
    text_eq "ab" "ab"
    text_eq "a" cs:"b" "c"
    text_eq "a"
      cs:"b"
    text_eq
      cs:"only"
      cs:"only"
)"},
    {"media",
     R"(languages en
icons
  wall: fill 3
  dots: pixels
    0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20
    00000000000000000000000000000000000000000000000000000000000000ff
    ff00000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    0000000000000000000000000000000000000000000000000000000000000000
    1111111111111111111111111111111111111111111111111111111111111111
  data
    0102
pictures
  sky: 3 2 pixels
    010203
    040506
  4 4 fill 7
maps
  level: 3 2
    wall dots:5 0
    1 1:-1 wall
  15 10 fill wall:2
sprites
  walker: phases=2 directions=1 rest=1 width=2 height=1 delay=40 level=3 steps=8.5
    frame fill 9
    frame pixels
      0a0b
sounds
  click: rate=8000 tag=1 channels=1 bits=8
    80ff0080
  rate=22050 tag=2 channels=2 bits=4
    0200020044ac00001000
music
  data
    4d546864
global
  picture brick = @wall
  background sky = @sky
  map board = @level
  sprite runner = @walker
  sound click = @click
  music tune = @0
  real tint = 0 {icon=dots}
  picture blank
  sound silence
)"},
    {"unpaired_functions",
     R"(languages en
local
  function {data=4:2}
    real x = 1
  function {data=4:0}
program
  function
    wait
  function
    real x
)"},
    {"explicit_data",
     R"(languages en cs:1250
reals
  1
  bits:0x7FF8000000000001
texts
  "first" cs:"první"
  ""
logics
  true
  7
global
  real a = @1
  real b = 2
  text t = @0 {name=1}
  logic l = @1
editor 1000
extra REAL 1 2 3 4
raw CLASS count=2
  dead
slack BOOL
  beef
)"},
};

// Adds nothing but the parameter. The table's tests register under Sources/RoundTrip, so the plain
// TEST(RoundTrip, ...) functions below form a suite of their own and can share the name.
class RoundTrip : public ::testing::TestWithParam<Case> {};

// Runs each source in both forms. Only the dump's text passes from the first image to the second,
// so whatever the scrambled flag changes in the image has to be stated in that text.
TEST_P(RoundTrip, DumpBuildsTheSameImage) {
  for (bool scrambled : {false, true}) {
    SourceProgram program = parse_source(GetParam().source, "case.vsrc");
    // Set between parsing and building: the flag belongs to the parsed program, and build_image
    // gets it from there.
    program.scrambled = scrambled;
    Bytes image = write_image(build_image(program));
    std::string text;
    // The text is fetched only to be printed on failure, where the dump shows which line went
    // wrong.
    Bytes again = rebuild(image, &text);
    EXPECT_EQ(again, image) << (scrambled ? "REL" : "VOR") << " dump:\n" << text;
  }
}

// The lambda names each test after its case, as in Sources/RoundTrip.DumpBuildsTheSameImage/hello,
// so one case can be picked with a filter and keeps its name when the table is reordered.
INSTANTIATE_TEST_SUITE_P(Sources, RoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every program of the project's examples and program tests comes back from
// its dump unchanged.
TEST(RoundTrip, TheProjectsProgramsComeBack) {
  namespace fs = std::filesystem;
  // Counts the programs compared, so that a wrong source directory fails at the end instead of
  // passing with nothing tested.
  int programs = 0;
  for (const char* folder : {"/examples", "/tests/programs"}) {
    // The + 1 skips the leading slash. Joining a path with an absolute one such as "/examples"
    // would discard VORLIN_SOURCE_DIR; "examples" is appended to it.
    fs::path dir = fs::path(VORLIN_SOURCE_DIR) / (folder + 1);
    // One folder may be absent; the count at the end fails only if both yield nothing.
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".vsrc") continue;
      Bytes source;
      std::string error;
      ASSERT_TRUE(read_file(entry.path().string(), source, error)) << error;
      // The real path goes along as the file name, because media files named in a source are
      // looked up relative to it and errors quote it.
      Bytes image = build_bytes(std::string(source.begin(), source.end()), entry.path().string());
      // An expectation, not an assertion, so one program that differs does not keep the rest from
      // being compared.
      EXPECT_EQ(rebuild(image), image) << entry.path();
      ++programs;
    }
  }
  EXPECT_GT(programs, 0);
}

// A source written the way the dumper writes reads back unchanged.
TEST(RoundTrip, DumpOfAPlainSourceIsTheSource) {
  // Compared as text, so blank lines, indentation and the order of blocks all count. A source that
  // gives the same image but is laid out differently would fail here.
  const std::string source = R"(languages en cs

global
  function main
  real score = 10
  text greeting = "Hello" cs:"Ahoj"
  list enemies
    list_size 5
    real enemy_x = 2.5

function main
  iparam
    command_line
  oparam
    return_code
  real counter = 0
  body
    real counter
      +
        real counter
        1
    !console_out "Hi" cs:"Ahoj"
    real enemy_x 3
)";
  // Called without a notes list, so dump collects the notes in a local one and drops them; only
  // the text is judged.
  EXPECT_EQ(dump(build_bytes(source)), source);
}

// Images written by another tool can have any field anywhere; the dump
// spells out what the builder would not derive, so they still come back.
TEST(RoundTrip, ForeignImageComesBackExactly) {
  // Filled field by field and passed straight to write_image, so the parser and the builder have
  // no chance to tidy the odd values before the first image exists.
  ImageModel m;
  // The first two entries share the number 9 and differ only in the code page, so a dump that kept
  // only the first number would merge them. Each text below has three strings, one for each entry.
  m.languages = {{9, 1252}, {9, 1250}, {0, 0}};
  // Texts 2 and 3 begin with the same "n" and differ in the second string. The items that name 2
  // and 3 are therefore alike by name and can be told apart only by the text's index.
  m.texts = {{"main", "", "x"}, {"unused", "", ""}, {"n", "n", ""}, {"n", "", ""}};
  m.reals = {0x4000000000000000ull, 0};
  // Neither 0 nor 1, so writing it as true or false would lose the stored value.
  m.bools = {2};
  m.import = import_section({"something", "else"});
  m.klass = {1, {1, 2, 3}};
  m.palette = {1, {0, 0, 255, 0}};
  // Passes its arguments to ProgramItem in the order of its fields, so each row below reads as the
  // stored record, from the flags to the function identifier.
  auto item = [](uint32_t flags, int32_t rs, int32_t ri, int32_t ds, int32_t di, int32_t icon,
                 int32_t name,
                 int32_t fid) { return core::ProgramItem{flags, rs, ri, ds, di, icon, name, fid}; };
  // GLOBAL: a function declared twice with odd flags, two variables of one
  // name, one whose value lies in the wrong section.
  m.items[0] = {item(0x06, 0, 7, 3, 0, -1, 0, 47), item(0x02, 0, 0, 3, 0, 5, 0, 47),
                item(0x22, 0, 1, 6, 1, -1, 2, 43), item(0x00, 2, 0, 8, 0, -1, 3, 43)};
  // LOCAL: the definition's body is the second body; a stray has_next at the end.
  m.items[1] = {item(0x01, 0, 0, 4, 1, -1, 0, 47), item(0x02, 0, 0, 6, 0, -1, -1, 43)};
  // PROGRAM: two bodies, the first unused; references by number only.
  m.items[2] = {item(0x03, 0, 0, -1, -1, -1, -1, 47), item(0x02, 0, 0, -1, -1, -1, -1, 122),
                item(0x01, 0, 0, -1, -1, -1, -1, 47), item(0x90, 2, 3, -1, -1, -1, -1, 43),
                item(0x80, 3, 1, 7, 2, -1, -1, 43)};
  m.sprites.push_back(default_sprite_record());
  m.sprites[0].pictures[0] = {0xFF, 0xFF};  // a stream the codec would not write
  m.slack[core::kSectionMusic] = {9, 9};
  m.trailing = {1, 2, 3};
  m.set_default_extras();
  // Set after the defaults are in place, so that this one value differs from them and the dump has
  // to mention it.
  m.extras[core::kSectionSound][3] = 77;
  Bytes image = write_image(m);
  std::string text;
  EXPECT_EQ(rebuild(image, &text), image) << text;
}

// Section names are written back as they were stored, whatever pads them
// and whatever the languages of the image are.
TEST(RoundTrip, SectionNamesComeBackAsStored) {
  // Names with zero bytes are built with an explicit length of 8; from a plain literal the string
  // would end at the first zero.
  const std::string names[] = {
      std::string("IMPORT\0\0", 8),
      std::string("\0\x80\0\0\0   ", 8),
      "        ",
      std::string("a\0b     ", 8),
      "CLASS   ",
      "\xA5\xE8       ",  // characters of code page 1252 that 1250 has not
  };
  // The names are tried with no language and with Czech, since the code page of an image's
  // languages must not affect how its section names are kept.
  for (const char* languages : {"languages\n", "languages cs\n"}) {
    const Bytes built = build_bytes(languages);
    for (const std::string& name : names) {
      // A fresh copy for each name, so no bytes of the previous one remain.
      Bytes image = built;
      // Section records are 32 bytes long and start at offset 16, with the name 8 bytes in:
      // section 0 has its name at 24, section 1 at 56. All sections get the same name, so the
      // reader cannot rely on names to tell them apart.
      for (int s = 0; s < core::kSectionCount; ++s)
        std::copy(name.begin(), name.end(), image.begin() + 16 + s * 32 + 8);
      ImageModel m;
      std::string error;
      ASSERT_TRUE(read_image(image.data(), image.size(), m, error)) << error;
      // Checks the reader and the writer alone. If this holds and the next line fails, the name
      // was lost on the way through the dump's text.
      EXPECT_EQ(write_image(m), image) << name;
      EXPECT_EQ(rebuild(image), image) << languages << name;
    }
  }
}

// An image whose writer marks top-level items has_next and leaves every
// built-in ref_index 0 is described by two lines, not by fields on each item.
TEST(RoundTrip, OtherWritersConventionsAreOneLineEach) {
  // Starts from what the builder makes and then changes it to the other conventions, so the rest
  // of the image stays ordinary.
  ImageModel m = build_model(R"(languages en
global
  real a = 1
  real b = 2
function main
  body
    wait 1
    wait 2
)");
  // Covers every section of items, because builtin_ref describes the whole image; one item left
  // with another index would need a field of its own.
  for (auto& section : m.items)
    for (auto& it : section)
      if (it.ref_section == 0) it.ref_index = 0;
  // Only the first item is marked, as real b follows real a and nothing follows real b.
  m.items[0][0].flags |= core::kItemHasNext;  // GLOBAL holds two top-level items

  m.import = import_section({});
  Bytes image = write_image(m);
  std::string text;
  EXPECT_EQ(rebuild(image, &text), image) << text;
  // The line breaks on both sides make this match a whole line, not part of a longer one.
  EXPECT_NE(text.find("\nchain_roots\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nbuiltin_ref 0\n"), std::string::npos) << text;
  // The source has no braces, so a single one in the dump would mean that a field was written on
  // an item after all.
  EXPECT_EQ(text.find("{"), std::string::npos) << text;
}

}  // namespace
}  // namespace tools::testing
