// Text functions, compiled and run inside programs.
#include "expressions/text_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expression_fixture.h"
#include "expressions/domain_entries.h"
#include "expressions/domain_fixture.h"
#include "values/language.h"

using namespace values;
using namespace engine;
using namespace expressions;

namespace {

using expression::Evaluation;
using expression::I;
using expression::Item;
using expression::num;
using expression::slot;

// Builds small item trees for text operations, compiles and runs them through an Evaluation, and
// compares the resulting text with the expected one. The plain operations are driven by tables of
// cases, with a new Evaluation for each row so that one program does not affect the next. Tests
// about variables and loops build a whole program instead and read its globals from g_texts after
// the run. Language and code page are global state, so a test sets them before it creates its
// Evaluation. The last tests turn to the translation entries themselves and to how a missing
// argument picks a handler.
constexpr int32_t kLeftPart = 277, kLeftPartCount = 278, kFromPos = 279, kFromPosPosition = 280,
                  kMidPart = 281, kMidPartPosition = 282, kMidPartCount = 283, kTextAdd = 285,
                  kFormat = 287, kLower = 289, kUpper = 290, kSource = 292, kChar = 297,
                  kLineOf = 381, kLineOfLine = 382, kTwoDigits = 512, kHex = 513, kCrLf = 523,
                  kEmpty = 717, kEmptyAlt = 718;

// The selected language outlives a test. English is chosen before each test for a known start and
// again afterwards, so that a choice such as German does not reach tests outside this fixture.
class TextFunctions : public ::testing::Test {
 protected:
  void SetUp() override { select_language(kEnglishRow); }
  void TearDown() override { select_language(kEnglishRow); }
};

// ---- Parts of texts ----------------------------------------------------------

// A function of named slots: each given slot holds a number literal, the
// text slot a text literal. A slot left out takes its default.
struct PartCase {
  int32_t op;
  // Values stay as literal strings, so fractions and numbers beyond 32 bits reach the compiled
  // program through num() like the others.
  std::vector<std::pair<int32_t, const char*>> numbers;  // slot, literal
  const char* text;                                      // nullptr: no text slot
  const char* expected;
};

// Number slots go in first and the text slot last; the slots are told apart by their identifiers.
// The Evaluation that creates the literal also has to run the tree, so both happen within this one
// call.
std::string evaluate(const PartCase& c) {
  Evaluation e;
  std::vector<Item> slots;
  for (auto [id, value] : c.numbers) slots.push_back(slot(id, {num(value)}));
  // Only a null pointer leaves the slot out. An empty string still adds a slot, holding an empty
  // literal.
  if (c.text) slots.push_back(slot(kSource, {e.literal(c.text)}));
  return e.text(I(c.op, std::move(slots)));
}

// Labels a failing row with its operation, slots and text. A missing text prints as (none),
// because appending a null pointer to a std::string is undefined.
std::string describe(const PartCase& c) {
  std::string s = identifier_name(c.op);
  for (auto [id, value] : c.numbers) s += std::string(" ") + identifier_name(id) + "=" + value;
  return s + " \"" + (c.text ? c.text : "(none)") + "\"";
}

// Positions count from 0, so position 4 of "abcdef" leaves "ef", and position 6, equal to the
// length, leaves nothing. A negative position becomes 0 without shortening the count: position -2
// with count 2 gives "ab", not an empty text. Negative counts act as 0. The value -3000000000 lies
// below the int32_t range and must still end at position 0.
TEST_F(TextFunctions, PartsClampPositionsAndCounts) {
  const PartCase cases[] = {
      {kLeftPart, {}, "abc", "a"},  // default count 1
      {kLeftPart, {{kLeftPartCount, "2"}}, "abc", "ab"},
      {kLeftPart, {{kLeftPartCount, "10"}}, "abc", "abc"},
      {kLeftPart, {{kLeftPartCount, "0"}}, "abc", ""},
      {kLeftPart, {{kLeftPartCount, "-1"}}, "abc", ""},
      {kLeftPart, {{kLeftPartCount, "1.5"}}, "abc", "ab"},  // rounded, ties to even
      {kLeftPart, {{kLeftPartCount, "2"}}, nullptr, ""},
      {kFromPos, {{kFromPosPosition, "4"}}, "abcdef", "ef"},
      {kFromPos, {{kFromPosPosition, "10"}}, "abcdef", ""},
      {kFromPos, {{kFromPosPosition, "6"}}, "abcdef", ""},
      {kFromPos, {{kFromPosPosition, "-3"}}, "abcdef", "abcdef"},
      {kFromPos, {{kFromPosPosition, "-3000000000"}}, "abcdef", "abcdef"},  // indefinite
      {kFromPos, {}, "abcdef", "abcdef"},
      {kMidPart, {}, "abcdef", "a"},  // position 0, count 1
      {kMidPart, {{kMidPartPosition, "2"}, {kMidPartCount, "100"}}, "abcdef", "cdef"},
      {kMidPart, {{kMidPartPosition, "4"}, {kMidPartCount, "10"}}, "abcdef", "ef"},
      {kMidPart, {{kMidPartPosition, "7"}}, "abcdef", ""},
      {kMidPart, {{kMidPartPosition, "-2"}, {kMidPartCount, "2"}}, "abc", "ab"},
      {kMidPart, {{kMidPartPosition, "1"}, {kMidPartCount, "-1"}}, "abc", ""},
  };
  for (const PartCase& c : cases) EXPECT_EQ(evaluate(c), c.expected) << describe(c);
}

TEST_F(TextFunctions, LinesAreSeparatedByCrLfOnly) {
  const PartCase cases[] = {
      {kLineOf, {{kLineOfLine, "1"}}, "a\r\nb", "b"},
      {kLineOf, {{kLineOfLine, "5"}}, "a\r\nb", ""},
      {kLineOf, {}, "a\r\nb", "a"},
      {kLineOf, {{kLineOfLine, "-1"}}, "a\r\nb", "a"},
      {kLineOf, {{kLineOfLine, "1"}}, "x\r\n\r\ny", ""},
      {kLineOf, {{kLineOfLine, "2"}}, "x\r\n\r\ny", "y"},
      {kLineOf, {{kLineOfLine, "3"}}, "x\r\n\r\ny", ""},
      {kLineOf, {{kLineOfLine, "1"}}, "x\r\n", ""},
      {kLineOf, {{kLineOfLine, "1"}}, "a\nb\rc", ""},  // lone LF and CR are characters
      {kLineOf, {}, "a\nb\rc", "a\nb\rc"},
  };
  for (const PartCase& c : cases) EXPECT_EQ(evaluate(c), c.expected) << describe(c);
}

// A count at or above the length removes nothing, so a program text stays
// the very block it was, text number included.
TEST_F(TextFunctions, LeftPartOfTheWholeTextKeepsTheProgramText) {
  Evaluation e;
  Item source = e.literal("abc");
  int32_t number = source.name_index;
  Text t = e.text_block(I(kLeftPart, {slot(kLeftPartCount, {num("3")}), slot(kSource, {source})}));
  // The numbers are compared, not the characters, since a copy would hold the same characters and
  // go unnoticed.
  EXPECT_EQ(t->number, number);
}

// ---- Texts from numbers ------------------------------------------------------

struct NumberCase {
  int32_t op;
  const char* number;
  const char* expected;
};

// Each operation treats numbers out of range in its own way. kChar keeps the low byte: 321 - 256
// and -191 + 256 are both 65, and a zero byte gives an empty text. kTwoDigits clamps to 0..99; the
// low byte of 300 is 44, so "99" rules out masking. kHex wraps: 4294967301 is 2^32 + 5, which
// gives 00000005.
TEST_F(TextFunctions, TextsOfNumbers) {
  const NumberCase cases[] = {
      {kChar, "65", "A"},
      {kChar, "321", "A"},   // the low 8 bits
      {kChar, "-191", "A"},  // ... of the two's complement
      {kChar, "0", ""},
      {kChar, "256", ""},
      {kChar, "65.5", "B"},  // rounded, ties to even: 66
      {kTwoDigits, "7", "07"},
      {kTwoDigits, "0", "00"},
      {kTwoDigits, "99", "99"},
      {kTwoDigits, "123", "99"},
      {kTwoDigits, "300", "99"},  // clamped, not taken from the low byte
      {kTwoDigits, "-1", "00"},
      {kTwoDigits, "7.5", "08"},
      {kTwoDigits, "6.5", "06"},
      {kHex, "-1", "FFFFFFFF"},
      {kHex, "255", "000000FF"},
      {kHex, "1029", "00000405"},
      {kHex, "4294967301", "00000005"},  // modulo 2^32
      {kFormat, "2.5", "2.5"},
      {kFormat, "-0.125", "-0.125"},
  };
  for (const NumberCase& c : cases) {
    Evaluation e;
    EXPECT_EQ(e.text(I(c.op, {num(c.number)})), c.expected)
        << identifier_name(c.op) << " " << c.number;
  }
}

TEST_F(TextFunctions, FormatUsesTheLanguagesSeparator) {
  // Selected ahead of the Evaluation, so the program is both compiled and run under this language.
  select_language(language_row_of_id(7));  // German
  Evaluation e;
  EXPECT_EQ(e.text(I(kFormat, {num("2.5")})), "2,5");
}

TEST_F(TextFunctions, ConstantsAndEmptyTexts) {
  const struct {
    int32_t op;
    const char* expected;
  } cases[] = {{kCrLf, "\r\n"}, {kEmpty, ""}, {kEmptyAlt, ""}};
  for (const auto& c : cases) {
    Evaluation e;
    EXPECT_EQ(e.text(I(c.op)), c.expected) << identifier_name(c.op);
  }
}

// ---- Concatenation ---------------------------------------------------------------

TEST_F(TextFunctions, AddConcatenatesInOrder) {
  Evaluation e;
  // The empty literal in the middle adds nothing and must not end the concatenation. The last two
  // operands are computed texts, which mix freely with literals; character 90 is Z.
  EXPECT_EQ(e.text(I(kTextAdd, {e.literal("ab"), e.literal(""), e.literal("c"), I(kCrLf),
                                I(kChar, {num("90")})})),
            "abc\r\nZ");
}

// The result starts empty, so two evaluations of the same text_add inside a
// loop each give the concatenation once.
TEST_F(TextFunctions, AddStartsFromTheEmptyText) {
  Evaluation e;
  fixture::Program& p = e.program();
  p.global(fixture::Program::text_var("r", ""));
  p.global(fixture::Program::var(engine::kRealId, "n"));
  p.function("main", {}, {});
  Item add = I(kTextAdd, {e.literal("x"), e.literal("y")});
  // Both passes run the same compiled text_add. If it kept its result from the first pass, r would
  // end as "xyxy".
  p.body("main",
         {I(engine::kRepeatId, {slot(engine::kRepeatNumId, {num("2")}),
                                slot(engine::kWhileBodyId, {p.set("r", std::move(add))})})});
  p.compile();
  p.run();
  // The data_index of a global is its text number in g_texts. It is looked up after the run, to
  // get the text that r holds by then.
  Text r = g_texts.get(p.global_section().info[p.index_of("r")].data_index);
  EXPECT_EQ(std::string(text_chars(r), text_length(r)), "xy");
}

// With a single operand there is nothing to join, so the operand's own block must come through.
// The equal text number shows this, where equal characters alone would not.
TEST_F(TextFunctions, AddOfOneTextForwardsItUnchanged) {
  Evaluation e;
  Item source = e.literal("only");
  int32_t number = source.name_index;
  Text t = e.text_block(I(kTextAdd, {source}));
  EXPECT_EQ(std::string(text_chars(t)), "only");
  EXPECT_EQ(t->number, number);
}

// ---- Case conversion ---------------------------------------------------------------

TEST_F(TextFunctions, CaseFollowsTheCurrentCodePage) {
  struct Case {
    int32_t code_page;
    int32_t op;
    const char* text;
    const char* expected;
  } cases[] = {
      {1252, kUpper, "abc xyz 1", "ABC XYZ 1"},
      {1252, kLower, "ABC", "abc"},
      {1250, kUpper, "\xB3\xB9\xE8", "\xA3\xA5\xC8"},  // ł ą č
      {1252, kUpper, "\xB3\xB9\xE8", "\xB3\xB9\xC8"},  // ³ ¹ stay, è
      {1250, kLower, "\xA3\xA5", "\xB3\xB9"},          // Ł Ą
      {1252, kLower, "\xA3\xA5", "\xA3\xA5"},          // £ ¥ stay
      {1252, kUpper, "\xFF", "\x9F"},                  // ÿ Ÿ
      {1250, kUpper, "\xFF", "\xFF"},                  // ˙ has no case
  };
  for (const Case& c : cases) {
    // Only the code page is changed here, leaving the rest of the language as the fixture selected
    // it.
    g_language.code_page = c.code_page;
    Evaluation e;
    EXPECT_EQ(e.text(I(c.op, {e.literal(c.text)})), c.expected)
        << c.code_page << " " << identifier_name(c.op) << " " << c.text;
  }
}

// The text is converted in the result only: the variable it came from keeps
// its own characters.
TEST_F(TextFunctions, CaseConversionCopiesASharedText) {
  Evaluation e;
  fixture::Program& p = e.program();
  p.global(fixture::Program::text_var("source", "mixed Case"));
  p.global(fixture::Program::text_var("upper", ""));
  p.function("main", {}, {});
  // The operand is a variable's text rather than a literal. Converting it in place would also
  // change source, which the last check would catch.
  p.body("main", {p.set("upper", I(kUpper, {p.ref("source")}))});
  p.compile();
  p.run();
  auto value = [&](const char* label) {
    Text t = g_texts.get(p.global_section().info[p.index_of(label)].data_index);
    return std::string(text_chars(t), text_length(t));
  };
  EXPECT_EQ(value("upper"), "MIXED CASE");
  EXPECT_EQ(value("source"), "mixed Case");
}

// ---- Domain members and their entries ----------------------------------------------

TEST(TextDomain, EntriesMatchTheVocabularyAndWaitForTheirHandlers) {
  domain::expect_declared_entries_match_vocabulary(ResultKind::kText);
  // No entry may be declared for kTextAdd under the text kind, although the tests above compile
  // and run it.
  EXPECT_EQ(declared_entry(kTextAdd, ResultKind::kText), nullptr);
}

// The rules of optional parameters, on free identifiers.
constexpr int32_t kOptional = 62, kOptionalOwnDefault = 67, kWithOrWithout = 75;

void echo(Text& result) { engine::run_value(result); }
// Handler for the case without an argument. The new text belongs to this function, which releases
// it only after text_assign has used it; leaving out the release would leak it.
void own_default(Text& result) {
  Text t = text_from_chars("default");
  text_assign(result, t);
  text_release(t);
}
void nothing_given(Text& result) {
  Text t = text_from_chars("nothing given");
  text_assign(result, t);
  text_release(t);
}

// Covers three forms: an optional parameter that falls back to an empty text, one with a handler
// for its own default, and a pair of handlers for with and without. The fourth entry shares its
// identifier with the third but has another result kind, so the two are looked up separately.
TEST(TextDomain, OptionalParametersAndHandlersForEachForm) {
  static constexpr engine::Param kTextParam = engine::child(ResultKind::kText);
  static const engine::Translation kEntries[] = {
      expressions::entry_optional(kOptional, ResultKind::kText, kTextParam, engine::any(echo)),
      expressions::entry_optional(kOptionalOwnDefault, ResultKind::kText, kTextParam,
                                  engine::any(echo), engine::any(own_default)),
      expressions::entry_with_or_without(kWithOrWithout, ResultKind::kText, kTextParam,
                                         engine::any(echo), engine::any(nothing_given)),
      // Pending: one handler of the two is still missing.
      expressions::entry_with_or_without(kWithOrWithout, ResultKind::kLogic, kTextParam,
                                         engine::any(echo), nullptr),
  };
  EXPECT_FALSE(expressions::entry_ready(kEntries[3]));
  struct Case {
    int32_t id;
    bool given;
    const char* expected;
  } cases[] = {
      {kOptional, true, "x"},           {kOptional, false, ""},
      {kOptionalOwnDefault, true, "x"}, {kOptionalOwnDefault, false, "default"},
      {kWithOrWithout, true, "x"},      {kWithOrWithout, false, "nothing given"},
  };
  for (const Case& c : cases) {
    Evaluation e;
    // Repeated for each new Evaluation, and done before e.text compiles the tree, since these
    // identifiers get their translations from this table.
    expressions::entries_add_ready(kEntries);
    std::vector<Item> children;
    if (c.given) children.push_back(e.literal("x"));
    // A disabled first child counts as no child.
    if (!c.given) children.push_back(std::move(I(kEmpty)).disabled());
    EXPECT_EQ(e.text(I(c.id, std::move(children))), c.expected) << c.id << " " << c.given;
  }
  // Checked after the loop, when the table has already been offered for registration, so a null
  // result means the pending entry was skipped, not that it had yet to be added.
  EXPECT_EQ(engine::find_translation(kWithOrWithout, ResultKind::kLogic), nullptr);
}

}  // namespace
