// RTF as rich-text edits read and write it.
#include "ui/rtf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "values/code_page.h"

using namespace values;
using namespace ui;

namespace {

// A run as "[b i u s face size #rrggbb]text", formats left out when unset,
// the text in UTF-8.
std::string describe(const platform::RichDocument& document) {
  std::string out;
  for (int32_t r = 0; r < document.count; ++r) {
    const platform::RichRun& run = document.runs[r];
    const platform::RichFormat& f = run.format;
    std::string format;
    auto add = [&](const std::string& part) { format += (format.empty() ? "" : " ") + part; };
    if (f.bold) add("b");
    if (f.italic) add("i");
    if (f.underline) add("u");
    if (f.strikeout) add("s");
    if (f.face_length > 0) {
      std::string face;
      for (int32_t i = 0; i < f.face_length; ++i) face += static_cast<char>(f.face[i]);
      add(face);
    }
    if (f.half_points > 0) add(std::to_string(f.half_points));
    if (f.has_colour) {
      char colour[8];
      std::snprintf(colour, sizeof colour, "#%02x%02x%02x", f.colour & 0xFF, (f.colour >> 8) & 0xFF,
                    (f.colour >> 16) & 0xFF);
      add(colour);
    }
    out += "[" + format + "]";
    char utf8[4096];
    const int32_t n =
        code_page_from_wide(65001, run.text, run.length, utf8, static_cast<int32_t>(sizeof utf8));
    out.append(utf8, static_cast<size_t>(n));
  }
  return out;
}

std::string read(const std::string& rtf, int32_t code_page = 1252) {
  ui::RtfDocument document;
  ui::rtf_read(rtf.data(), static_cast<int32_t>(rtf.size()), code_page, document);
  return describe(document.document());
}

std::string str(Text t) { return std::string(text_chars(t), text_length(t)); }

// The RTF of a document read from rtf, in the code page.
std::string rewrite(const std::string& rtf, int32_t code_page) {
  ui::RtfDocument document;
  ui::rtf_read(rtf.data(), static_cast<int32_t>(rtf.size()), code_page, document);
  ui::RtfWriter writer(code_page);
  const platform::RichDocument runs = document.document();
  for (int32_t r = 0; r < runs.count; ++r) writer.add(runs.runs[r]);
  Text text = writer.finish();
  std::string out = str(text);
  text_release(text);
  return out;
}

TEST(RtfReader, GivesRunsOfFormattedText) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}\n"
      "\\f0\\fs24 plain \\b bold\\b0  \\i\\cf1 red\\i0\\cf0\\par\n"
      "{\\f1\\ul under}\\strike gone\\strike0  \\ulnone end\\tab x\\line y}";
  EXPECT_EQ(read(rtf),
            "[Arial 24]plain [b Arial 24]bold[Arial 24] [i Arial 24 #ff0000]red[Arial 24]\n"
            "[u Times New Roman 24]under[s Arial 24]gone[Arial 24] end\tx\u2028y");
}

TEST(RtfReader, DecodesCodePageAndUnicodeCharacters) {
  // The code page: the text's own, else the one given; a font's character
  // set before both.
  EXPECT_EQ(read("{\\rtf1\\ansi\\ansicpg1250 \\'e8\\'9a}"), "[]\u010d\u0161");
  EXPECT_EQ(read("{\\rtf1 \\'e8}", 1250), "[]\u010d");
  EXPECT_EQ(read("{\\rtf1 \\'e8}", 1252), "[]\u00e8");
  EXPECT_EQ(read("{\\rtf1{\\fonttbl{\\f0\\fcharset204 X;}}\\f0 \\'e0}"), "[X]\u0430");
  // \uN, negative for units above 32767, each followed by \ucN characters
  // for readers that know no Unicode.
  EXPECT_EQ(read("{\\rtf1 \\u269?\\u-257?}"), "[]\u010d\uFEFF");
  EXPECT_EQ(read("{\\rtf1\\uc2 \\u8364\\'80\\'80!}"), "[]\u20ac!");
  EXPECT_EQ(read("{\\rtf1\\uc0 \\u8364 x}"), "[]\u20acx");
  // Escaped braces and backslashes, and the symbols.
  EXPECT_EQ(read("{\\rtf1 a\\{b\\}c\\\\d\\~e\\-f}"), "[]a{b}c\\d\u00a0ef");
}

TEST(RtfReader, SkipsWhatItDoesNotKnowAndGroupsWithoutText) {
  EXPECT_EQ(read("{\\rtf1{\\*\\generator Writer 1.0;}{\\info{\\title A title}{\\author Me}}"
                 "{\\stylesheet{\\s0 Normal;}}\\viewkind4\\pard\\sa200\\sl276\\slmult1 "
                 "Text {\\*\\unknown hidden}{\\pict\\wmetafile8 0a0b0c}\\madeup123 more}"),
            "[]Text more");
  // Unknown words inside ordinary groups are skipped, their text kept.
  EXPECT_EQ(read("{\\rtf1 {\\lang1029 Ahoj}}"), "[]Ahoj");
  // A field shows its result, not its instruction.
  EXPECT_EQ(read("{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}"), "[]link");
}

TEST(RtfReader, MalformedTextsGiveDefinedResults) {
  struct Case {
    const char* rtf;
    const char* runs;
  };
  const Case cases[] = {
      {"{\\rtf1 abc{\\b def", "[]abc[b]def"},                  // groups left open
      {"{\\rtf1 abc}}}{\\b after}", "[]abc"},                  // past the end
      {"{\\rtf1 a}}}", "[]a"},                                 // braces too many
      {"{\\rtf1 \\fs99999999999999999999 big}", "[3276]big"},  // numbers limited
      {"{\\rtf1 \\fs-5 neg}", "[]neg"},
      {"{\\rtf1 \\u99999999999999?x}", "[]\uffffx"},
      {"{\\rtf1 \\'4", ""},  // a cut escape
      {"{\\rtf1 \\'zz ok}", "[]zz ok"},
      {"{\\rtf1 \\", ""},
      {"{\\rtf1 \\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1 x}", "[]x"},
      {"{\\rtf1{\\colortbl;\\red1}\\cf5 c}", "[]c"},     // colours not in the table
      {"{\\rtf1{\\fonttbl{\\f0 Arial}}\\f7 f}", "[]f"},  // fonts not in the table
      {"{\\rtf1 \\cf1 x\\f3 y}", "[]xy"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.rtf), c.runs) << c.rtf;

  // Nesting far deeper than any document, in both directions.
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 200000; ++i) deep += "{\\b";
  deep += " x";
  for (int i = 0; i < 200000; ++i) deep += "}";
  deep += "y}";
  EXPECT_EQ(read(deep), "[b]x[]y");
  std::string open(300000, '{');
  EXPECT_EQ(read(open + "z"), "[]z");
}

TEST(RtfReader, TakesAMillionCharacters) {
  std::string rtf = "{\\rtf1 ";
  rtf.append(1000000, 'a');
  rtf += "\\b b}";
  ui::RtfDocument document;
  ui::rtf_read(rtf.data(), static_cast<int32_t>(rtf.size()), 1252, document);
  const platform::RichDocument runs = document.document();
  ASSERT_EQ(runs.count, 2);
  EXPECT_EQ(runs.runs[0].length, 1000000);
  EXPECT_TRUE(runs.runs[1].format.bold);
}

TEST(RtfWriter, WritesWhatItReadsBackAsTheSameRuns) {
  const std::string texts[] = {
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red0\\green128\\blue255;}"
      "\\f0\\fs20 one \\b two\\par\\cf1\\i three\\tab\\f1 four\\line five\\plain  six}",
      "{\\rtf1 braces \\{ \\} and \\\\ and \\u1488? and \\u-10179\\u-8704 and \\'e9}",
      "{\\rtf1 \\ul\\strike x\\par\\par}",
  };
  for (const std::string& rtf : texts) {
    SCOPED_TRACE(rtf);
    const std::string once = rewrite(rtf, 1252);
    EXPECT_EQ(read(once), read(rtf));
    EXPECT_EQ(rewrite(once, 1252), once);
  }
}

TEST(RtfWriter, WritesCharactersOfTheCodePageAsBytesAndOthersAsUnicode) {
  const std::string once = rewrite("{\\rtf1 \\u269?\\u1488?}", 1250);
  EXPECT_NE(once.find("\\ansicpg1250"), std::string::npos);
  EXPECT_NE(once.find("\\'e8"), std::string::npos);
  EXPECT_NE(once.find("\\u1488?"), std::string::npos);
  EXPECT_EQ(read(once), "[]\u010d\u05d0");
}

TEST(RtfWriter, RunsInTheEditsOwnFaceWithoutAFaceNameAreOneGroupOfText) {
  // Runs in the edit's own face carry no face name at all (a null pointer).
  const char16_t first[] = u"one ";
  const char16_t second[] = u"two";
  ui::RtfWriter writer(1252);
  writer.add(platform::RichRun{{}, first, 4});
  writer.add(platform::RichRun{{}, second, 3});
  Text text = writer.finish();
  EXPECT_EQ(read(str(text)), "[]one two");
  text_release(text);
}

TEST(RtfWriter, AnEmptyDocumentIsAnEmptyGroup) {
  ui::RtfWriter writer(1252);
  Text text = writer.finish();
  EXPECT_EQ(str(text), "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n}");
  text_release(text);
}

}  // namespace
