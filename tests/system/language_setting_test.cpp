/*
 * Checks how the user's language is chosen: parsing of ids, the order of the sources, and the fall
 * back to the locale. The sources are an explicit argument, VORLIN_LANGUAGE, the user's
 * vorlin.conf and the system's file, in that order. The environment is shared by the whole
 * process, so the tests change it through ScopedEnv objects, whose nesting decides which values
 * hold at each call. Configuration files live in a TempDir, away from the real ones.
 */
#include "system/language_setting.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "system/temp_dir.h"

using namespace sys;

namespace {

// Sets (or with null unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  // Keeps the name pointer without copying it, so the name must outlive the object; the tests pass
  // literals. The value may be a temporary, since setenv makes its own copy.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, because setenv or unsetenv may invalidate the
    // pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that did not exist is removed again rather than left empty. Nested objects end in
  // reverse order, so each one restores what it found.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An id must fit in 16 bits, so 65535 passes and 65536 fails. Surrounding white space is accepted,
// but trailing letters or "0x" without digits are not. 0x1B is 16 + 11 = 27.
TEST(LanguageId, ParsesDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    bool ok;
    int32_t id;
  };
  const Case cases[] = {{"27", true, 27},       {" 0x1B\n", true, 27}, {"0", true, 0},
                        {"65535", true, 65535}, {"65536", false, 0},   {"-5", false, 0},
                        {"", false, 0},         {"5x", false, 0},      {"0x", false, 0}};
  for (const Case& c : cases) {
    int32_t id = 0;
    EXPECT_EQ(parse_language_id(c.text, id), c.ok) << c.text;
    // After a refusal the test makes no demand on what id holds.
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.text;
    }
  }
}

// Each source names a different language (9, 27, 21, 5, 7), so the result tells which one was
// used. The blocks take the sources away one by one from the top.
TEST(LanguageSetting, SourcesAreConsultedInOrder) {
  test_support::TempDir dir;
  std::string system = dir.file("etc/vorlin.conf", "# system\nLanguage=7\n");
  std::string xdg = dir.path() + "/xdg";
  dir.file("xdg/vorlin/vorlin.conf", "; user\r\n  language = 21\r\n[drives]\r\nLanguage=5\r\n");
  // Only a Language line before the first section is the setting.
  dir.file("in_section/vorlin/vorlin.conf", "[drives]\nLanguage=21\n");
  dir.file("home/.config/vorlin/vorlin.conf", "Language=5\n");
  std::string home = dir.path() + "/home";
  // HOME points into the tree, so the configuration of whoever runs the tests cannot change the
  // result.
  ScopedEnv home_env("HOME", home.c_str());
  {
    ScopedEnv env("VORLIN_LANGUAGE", "27");
    ScopedEnv config("XDG_CONFIG_HOME", xdg.c_str());
    EXPECT_EQ(language_setting("9", system.c_str()), 9);
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 27);
  }
  {
    ScopedEnv env("VORLIN_LANGUAGE", "not a number");  // ignored
    ScopedEnv config("XDG_CONFIG_HOME", xdg.c_str());
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 21);
  }
  // Holds to the end of the test, so that a value from the outer environment cannot hide the files
  // below.
  ScopedEnv env("VORLIN_LANGUAGE", nullptr);
  {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);  // ~/.config
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 5);
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path() + "/nowhere").c_str());
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 7);
    // With no source left the answer is -1, which differs from an explicit setting of 0.
    EXPECT_EQ(language_setting(nullptr, (dir.path() + "/missing.conf").c_str()), -1);
  }
  {
    // This user file exists but has its Language line inside a section, so the search goes on to
    // the system file.
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path() + "/in_section").c_str());
    EXPECT_EQ(language_setting(nullptr, system.c_str()), 7);
  }
}

// Without HOME (a service, a cron job) the base directories fall back to
// the user's home directory in the password database.
TEST(LanguageSetting, WithoutHomeTheBaseDirectoriesUseThePasswordDatabase) {
  const passwd* entry = getpwuid(getuid());
  if (!entry || !entry->pw_dir || !*entry->pw_dir) GTEST_SKIP() << "the user has no home directory";
  // Copied at once, because getpwuid returns static storage that a later call, such as one made
  // inside xdg_path, may overwrite.
  const std::string home = entry->pw_dir;
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  char path[4096];
  // An unset HOME and an empty one must behave alike. The cast gives both list elements the same
  // type.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnv home_env("HOME", unset);
    ASSERT_TRUE(xdg_path("XDG_DATA_HOME", ".local/share", "vorlin/drive_c", path, sizeof path));
    EXPECT_EQ(path, home + "/.local/share/vorlin/drive_c");
  }
}

TEST(LanguageSetting, ZeroOrNoSettingTakesTheLocale) {
  test_support::TempDir dir;
  // The directory is empty, so there is no user file, and the system path below does not exist
  // either.
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
  ScopedEnv env("VORLIN_LANGUAGE", nullptr);
  std::string none = dir.path() + "/none.conf";
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv messages("LC_MESSAGES", "sk_SK.UTF-8");
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  EXPECT_EQ(user_language_id(nullptr, none.c_str()), 27);
  // An explicit 0 asks for the locale just as a missing setting does: sk gives 27.
  EXPECT_EQ(user_language_id("0", none.c_str()), 27);
  EXPECT_EQ(user_language_id("5", none.c_str()), 5);
  {
    // LC_ALL comes before LC_MESSAGES, so pl wins over sk.
    ScopedEnv over("LC_ALL", "pl_PL");
    EXPECT_EQ(user_language_id(nullptr, none.c_str()), 21);
  }
  {
    // An empty variable counts as unset, which lets LANG decide: de gives 7.
    ScopedEnv unset("LC_MESSAGES", "");
    EXPECT_EQ(user_language_id(nullptr, none.c_str()), 7);
  }
}

// A language may have no id of its own and still have a code page: "lt" gives 0 and 1257. "C",
// "POSIX" and an empty locale give an empty name, which maps to 0 and 1252.
TEST(LanguageSetting, LocaleNamesMapToIdsAndCodePages) {
  struct Case {
    const char* locale;
    const char* name;
    int32_t id;
    int32_t code_page;
  };
  const Case cases[] = {
      {"cs_CZ.UTF-8", "cs", 5, 1250},
      {"de_AT@euro", "de", 7, 1252},
      {"pl", "pl", 21, 1250},
      {"sk_SK", "sk", 27, 1250},
      {"en_GB.UTF-8", "en", 9, 1252},
      {"ru_RU", "ru", 25, 1251},
      {"el_GR", "el", 8, 1253},
      {"tr_TR", "tr", 31, 1254},
      {"lt_LT", "lt", 0, 1257},
      {"ja_JP.UTF-8", "ja", 0, 932},
      {"C", "", 0, 1252},
      {"POSIX", "", 0, 1252},
      {"", "", 0, 1252},
  };
  // Needed for the case with an empty LC_ALL, which would otherwise fall through to the locale of
  // the machine.
  ScopedEnv messages("LC_MESSAGES", nullptr);
  ScopedEnv lang("LANG", nullptr);
  for (const Case& c : cases) {
    ScopedEnv all("LC_ALL", c.locale);
    char name[16];
    locale_language(name, sizeof name);
    EXPECT_STREQ(name, c.name) << c.locale;
    EXPECT_EQ(language_id_of(name), c.id) << c.locale;
    EXPECT_EQ(code_page_of(name), c.code_page) << c.locale;
  }
}

}  // namespace
