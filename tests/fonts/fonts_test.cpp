#include "fonts/fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "platform/application.h"
#include "values/language.h"

using namespace values;

namespace {

class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::application_start("test", true); }
  void SetUp() override {
    saved_ = g_language;
    fonts::font_cache_create();
  }
  void TearDown() override {
    fonts::font_cache_release();
    g_language = saved_;
  }

 private:
  LanguageState saved_;
};

std::string face_of(const platform::FontRequest& r) {
  return std::string(r.face, r.face + r.face_length);
}

// The face, the average width and the escapement the attributes ask for.
TEST_F(Fonts, RequestsFromAttributes) {
  struct Case {
    fonts::FontAttributes a;
    const char* face;
    platform::FontFamily family;
    int32_t height, width, escapement;
  };
  const double pi = std::numbers::pi;
  fonts::FontAttributes arial, bold, courier_bi, times, factor0, tall, quarter, around, back, nan;
  arial.width_factor = 1;                   // 0.4 x 16 - 0.1 = 6.3
  bold.bold = true, bold.width_factor = 1;  // 0.424 x 16 - 0.1 = 6.684
  courier_bi.fixed = courier_bi.italic = courier_bi.bold = true;
  courier_bi.width_factor = -2;                // 0.58 x 0.81 x 2 x 16 - 0.1 = 14.93
  times.serif = true, times.width_factor = 1;  // 0.37 x 16 - 0.1 = 5.82
  tall.height = -40, tall.width_factor = 0.5;  // 0.4 x 0.5 x 40 - 0.1 = 7.9
  quarter.angle = pi / 2;
  around.angle = 2 * pi + pi / 2;
  back.angle = -pi / 2;
  nan.angle = std::numeric_limits<double>::quiet_NaN();
  using F = platform::FontFamily;
  const Case cases[] = {
      {arial, "Arial", F::sans, 16, 6, 0},
      {bold, "Arial", F::sans, 16, 7, 0},
      {courier_bi, "Courier New", F::fixed, 16, 15, 0},
      {times, "Times New Roman", F::serif, 16, 6, 0},
      {factor0, "Arial", F::sans, 16, 0, 0},  // the face's own width
      {tall, "Arial", F::sans, 40, 8, 0},
      {quarter, "Arial", F::sans, 16, 0, 900},
      {around, "Arial", F::sans, 16, 0, 900},
      {back, "Arial", F::sans, 16, 0, -900},
      // Not a number converts like every integer that does not fit:
      // -2147483648, whose remainder of 3600 is -848.
      {nan, "Arial", F::sans, 16, 0, -848},
  };
  for (const Case& c : cases) {
    char16_t face[32];
    const platform::FontRequest r = fonts::font_request(c.a, face);
    EXPECT_EQ(face_of(r), c.face);
    EXPECT_EQ(r.family, c.family) << c.face;
    EXPECT_EQ(r.height, c.height) << c.face;
    EXPECT_EQ(r.width, c.width) << c.face << " " << c.a.width_factor;
    EXPECT_EQ(r.escapement, c.escapement) << c.a.angle;
  }
}

TEST_F(Fonts, SerifAndFixedUseTheUserFace) {
  fonts::FontAttributes a;
  a.serif = a.fixed = true;
  a.width_factor = 1;
  char16_t face[32];
  EXPECT_EQ(fonts::font_request(a, face).face_length, 0);  // no user face yet
  Text name = text_from_chars("  DejaVu Serif \t");
  fonts::font_set_user_face(name);
  text_release(name);
  platform::FontRequest r = fonts::font_request(a, face);
  EXPECT_EQ(face_of(r), "DejaVu Serif");
  EXPECT_EQ(r.width, 10);  // 0.6 x 16 - 0.1
  // An empty (or blank) name keeps the one before.
  name = text_from_chars("   ");
  fonts::font_set_user_face(name);
  text_release(name);
  EXPECT_EQ(face_of(fonts::font_request(a, face)), "DejaVu Serif");
  // A name of 10,000 characters is cut to the 31 a face name holds.
  name = text_from_chars(std::string(10000, 'x').c_str());
  fonts::font_set_user_face(name);
  text_release(name);
  r = fonts::font_request(a, face);
  EXPECT_EQ(face_of(r), std::string(31, 'x'));
  platform::Font* font = fonts::font_get(a);
  ASSERT_NE(font, nullptr);  // matches nothing, so the generic fixed face
  fonts::font_release(font);
}

TEST_F(Fonts, TheCacheSharesFontsOfTheSameAttributes) {
  fonts::FontAttributes a;
  a.height = 20;
  a.width_factor = 1;
  platform::Font* first = fonts::font_get(a);
  ASSERT_NE(first, nullptr);
  a.height = -20;  // the height's sign does not count
  platform::Font* again = fonts::font_get(a);
  EXPECT_EQ(again, first);
  EXPECT_EQ(fonts::g_fonts.entries[fonts::kStockFonts].refs, 2);
  // Every attribute is part of the key.
  std::set<platform::Font*> made = {first};
  fonts::FontAttributes changed[8];
  for (auto& c : changed) c = a;
  changed[0].bold = true;
  changed[1].italic = true;
  changed[2].underline = true;
  changed[3].strikeout = true;
  changed[4].serif = true;
  changed[5].fixed = true;
  changed[6].width_factor = 1.5;
  changed[7].angle = 0.1;
  for (const auto& c : changed) made.insert(fonts::font_get(c));
  EXPECT_EQ(made.size(), 9u);
  // So is the character set, unless it is the system's own.
  g_language.system_charset = 0;
  g_language.charset = 238;
  platform::Font* central = fonts::font_get(a);
  EXPECT_EQ(made.count(central), 0u);
  g_language.charset = 0;
  EXPECT_EQ(fonts::font_get(a), first);
  // Serif fixed fonts also differ by the user face.
  fonts::FontAttributes user;
  user.serif = user.fixed = true;
  platform::Font* plain = fonts::font_get(user);
  Text name = text_from_chars("DejaVu Sans Mono");
  fonts::font_set_user_face(name);
  text_release(name);
  EXPECT_NE(fonts::font_get(user), plain);
}

TEST_F(Fonts, HeightZeroWithoutStyleIsAStockFont) {
  fonts::FontAttributes a;
  g_language.charset = g_language.system_charset;
  EXPECT_EQ(fonts::font_get(a), fonts::g_fonts.entries[0].font);
  a.fixed = a.bold = true;
  EXPECT_EQ(fonts::font_get(a), fonts::g_fonts.entries[3].font);
  // Height 0 asks for 16 pixels of the face, which is no stock font.
  a.width_factor = 1;
  platform::Font* font = fonts::font_get(a);
  EXPECT_NE(font, fonts::g_fonts.entries[3].font);
  EXPECT_EQ(platform::font_cell_height(font), 16);
}

// With every program entry held the cache grows rather than destroy a font
// in use; entries no one holds are reused.
TEST_F(Fonts, TheCacheGrowsWhenEveryEntryIsHeld) {
  std::vector<platform::Font*> held;
  for (int32_t h = 1; h <= 70; ++h) {
    fonts::FontAttributes a;
    a.height = h;
    held.push_back(fonts::font_get(a));
  }
  EXPECT_EQ(fonts::g_fonts.count, fonts::kStockFonts + 70);
  for (int32_t h = 1; h <= 70; ++h)
    EXPECT_EQ(platform::font_cell_height(held[h - 1]), h);  // all alive
  for (platform::Font* f : held) fonts::font_release(f);
  for (int32_t h = 100; h < 300; ++h) {
    fonts::FontAttributes a;
    a.height = h;
    fonts::font_release(fonts::font_get(a));
  }
  EXPECT_EQ(fonts::g_fonts.count, fonts::kStockFonts + 70);
  // The stock fonts stay.
  fonts::FontAttributes none;
  g_language.charset = g_language.system_charset;
  EXPECT_EQ(fonts::font_get(none), fonts::g_fonts.entries[0].font);
  // A reference never goes below 0.
  fonts::font_release(held[0]);
  fonts::font_release(held[0]);
  for (int32_t i = fonts::kStockFonts; i < fonts::g_fonts.count; ++i)
    EXPECT_GE(fonts::g_fonts.entries[i].refs, 0);
}

TEST_F(Fonts, FontListNamesTheInstalledFamilies) {
  Text list = fonts::font_family_list();
  const std::string s(text_chars(list), text_length(list));
  EXPECT_NE(s.find("Liberation Sans\r\n"), std::string::npos);
  EXPECT_NE(s.find("DejaVu Sans Mono\r\n"), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
  EXPECT_EQ(fonts::font_family_list(), list);  // made once
}

}  // namespace
