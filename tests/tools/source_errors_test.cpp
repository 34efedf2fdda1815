// Faults in a source are reported with the file, the line and what is wrong.
#include <gtest/gtest.h>

#include "tools_fixture.h"

namespace tools::testing {
namespace {

// Builds short sources with one fault each and checks that a SourceError is thrown whose text
// starts with file and line and contains the expected message. The table holds the sources; a
// single parameterised test runs them all through build_model.
struct Fault {
  const char* source;
  // Counted from 1. It is the line the fault is reported on: a map with a row too few is reported
  // at its size line, and a function without a block at its declaration.
  int line;
  // A fragment that may stand anywhere after the position, so the wording around it is free to
  // change.
  const char* message;
};

const Fault kFaults[] = {
    {"languages en\nglobal\n  real x = \"text\"\n", 3, "expected a number"},
    {"global\n  bogus_thing\n", 2, "unknown identifier 'bogus_thing'"},
    {"global\n    real a\n  real b\n", 3, "indentation matches no enclosing line"},
    {"global\n\treal a\n", 2, "indent with spaces"},
    {"  global\n", 1, "must not be indented"},
    {"global\n  function main\nfunction main\n  body\n    real nope\n", 5, "nothing named 'nope'"},
    {"global\n  function f\n", 2, "no function block defines 'f'"},
    {"global\n  function\n", 2, "needs a name"},
    {"global\n  text t = \"abc\n", 2, "not closed"},
    {"global\n  text t = xx:\"a\"\n", 2, "unknown language 'xx'"},
    {"languages en\nglobal\n  text t = cs:\"a\"\n", 3, "not in the languages line"},
    {"languages en\nglobal\n  text t = \"\xCE\xA9\"\n", 3, "code page 1252 cannot hold"},
    {"global\n  function main\nfunction main\n  body\n    real x = 3\n", 5,
     "values are given in declarations only"},
    {"global\n  real x\n    1x\n", 3, "'x' has no digit item"},
    {"global\n  sound s = @boom\n", 2, "no entry boom in section SOUND"},
    {"global\n  group = 3\n", 2, "declares no value"},
    {"icons\n  pixels\n    00\n", 2, "pixels needs 32 lines"},
    {"sounds\n  file \"no-such-file.wav\"\n", 2, "cannot open"},
    {"hello\n", 1, "unknown keyword 'hello'"},
    {"function main\n  body\n  body\n", 3, "a second body"},
    {"function main\n  body\n  real x\n", 3, "must come before the body"},
    {"global\n  real x {colour=3}\n", 2, "unknown key 'colour'"},
    {"global\n  real x = 1 = 2\n", 2, "a second value"},
    {"global\n  real x\n  [abc]\n", 3, "not a 32-bit integer"},
    {"global\n  text t = \"\\q\"\n", 2, "unknown escape"},
    {"languages en\nlanguages cs\n", 2, "a second languages line"},
    {"maps\n  2 2\n    0 0\n", 2, "needs 2 rows"},
    {"pictures\n  2 1 chars \"a=1\"\n    ab\n", 3, "'b' is not in the legend"},
    {"pictures\n  2 1 chars \"a=x\"\n    aa\n", 2, "a legend entry is"},
    {"languages en cs\nglobal\n  text t = cs:\"a\" cs:\"b\"\n", 3, "given twice"},
    {"global\n  real x {icon=stone}\n", 2, "no icon is labelled 'stone'"},
    {"sprites\n  phases=2\n    frame fill 1\n", 2, "needs 2 frame lines"},
};

class SourceErrors : public ::testing::TestWithParam<Fault> {};

TEST_P(SourceErrors, NameFileLineAndFault) {
  const Fault& f = GetParam();
  try {
    build_model(f.source, "bad.vsrc");
    FAIL() << "no error for:\n" << f.source;
  } catch (const SourceError& e) {
    std::string what = e.what();
    EXPECT_EQ(what.rfind("bad.vsrc:" + std::to_string(f.line) + ": ", 0), 0u) << what;
    EXPECT_NE(what.find(f.message), std::string::npos) << what;
  }
}

// Without a name generator the tests are numbered by table position, so a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, SourceErrors, ::testing::ValuesIn(kFaults));

}  // namespace
}  // namespace tools::testing
