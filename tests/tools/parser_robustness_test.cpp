// Damaged sources are refused with a SourceError, never with a crash or any
// other exception.
#include <gtest/gtest.h>

#include <random>

#include "tools_fixture.h"

namespace tools::testing {
namespace {

// Takes one valid source that uses many kinds of section and item, damages it at random and builds
// each result. A build may succeed or throw SourceError; any other standard exception fails the
// test and ends it, with the offending text printed.
const char* const kSeed = R"(languages en cs:1250
reals
  1.5
texts
  "a" cs:"b"
logics
  true
icons
  wall: fill 3
  data
    0102
maps
  m: 2 1
    wall wall:2
sprites
  phases=1 directions=1 width=1 height=1
    frame pixels
      05
sounds
  rate=8000 tag=1 channels=1 bits=8
    80
music
  data
    4d546864
extra REAL 1 2 3 4
raw CLASS count=1
  00
global
  function main
  real x = 2 {icon=wall}
  text t = "x" cs:"y"
  list l
    list_size 2
    real e = @0
  sprite s
    sprite_x = 1
function main
  iparam
    real p = 0
  body
    !if
      if_cond
        >
          real x
          -1.5E3
      then
        sprite_x s 3
        function main
          real p
            real e
    console_out "hi \x41" {name=1}
)";

TEST(ParserRobustness, MutatedSourcesFailOnlyWithSourceErrors) {
  // The fixed seed gives the same mutations on each run, so a failure can be repeated.
  const std::string seed = kSeed;
  const std::string alphabet = " \n\"=@{}[]!:#-.0123456789abcxyzE\\\t";
  std::mt19937 random(11);
  int built = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = seed;
    int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      // At most 12 characters can go in a round, far fewer than the seed has, so the size is never
      // zero here.
      size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          text.erase(at, 1 + random() % 4);
          break;
        case 1:
          text.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;
        default:
          text[at] = alphabet[random() % alphabet.size()];
      }
    }
    try {
      build_bytes(text);
      ++built;
    } catch (const SourceError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << " for:\n" << text;
      return;
    }
  }
  // Some mutants must still build; otherwise a parser that refused everything would pass.
  EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace tools::testing
