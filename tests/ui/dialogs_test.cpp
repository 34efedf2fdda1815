// The rules of the dialogs' parameters: the message box's buttons, default
// and icon, its answer when it is closed without a choice, and what the file
// dialogs show first.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "system/paths.h"
#include "values/language.h"

using namespace values;
using namespace ui;

namespace {

std::string str(Text t) { return std::string(text_chars(t), text_length(t)); }

TEST(MessageBox, ButtonsDefaultAndIconAreLimitedToWhatThereIs) {
  struct Case {
    int32_t icon, buttons, default_button;
    int32_t shown_icon, shown_buttons, count, shown_default, cancel_answer;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 1, 1, 1},    // OK: closing it is OK
      {2, 1, 2, 2, 1, 2, 2, 2},    // OK/Cancel
      {3, 2, 2, 3, 2, 3, 2, 4},    // Abort/Retry/Ignore: no Cancel, the default
      {4, 3, 3, 4, 3, 3, 3, 2},    // Yes/No/Cancel
      {1, 4, 3, 1, 4, 2, 2, 7},    // Yes/No with default 3: No
      {0, 5, 1, 0, 5, 2, 1, 2},    // Retry/Cancel
      {7, 6, 1, 0, 0, 1, 1, 1},    // no such icon, no such buttons
      {-1, -3, 0, 0, 0, 1, 1, 1},  // negative values
      {0, 2, -5, 0, 2, 3, 1, 3},   // the default is at least the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    const ui::MessageBoxSetup setup = ui::message_box_setup(c.icon, c.buttons, c.default_button);
    EXPECT_EQ(setup.icon, c.shown_icon);
    EXPECT_EQ(setup.buttons, c.shown_buttons);
    EXPECT_EQ(setup.button_count, c.count);
    EXPECT_EQ(setup.default_button, c.shown_default);
    EXPECT_EQ(ui::message_box_cancel_answer(setup), c.cancel_answer);
  }
}

class FileDialogSetup : public ::testing::Test {
 protected:
  void SetUp() override { select_language(kEnglishRow); }
  void TearDown() override { ui::file_dialog_setup_release(setup); }

  void make(const char* names, const char* masks, const char* file_name) {
    Text n = text_from_chars(names), m = text_from_chars(masks), f = text_from_chars(file_name);
    ui::file_dialog_setup(n, m, f, setup);
    text_release(n);
    text_release(m);
    text_release(f);
  }

  ui::FileDialogSetup setup{};
};

TEST_F(FileDialogSetup, AFileNameGivesTheDirectoryTheNameAndTheFilter) {
  make("Levels", "*.dat", "  C:\\games\\level.dat ");
  EXPECT_EQ(str(setup.directory), "C:\\games");
  EXPECT_EQ(str(setup.name), "level");
  EXPECT_EQ(str(setup.default_extension), "dat");
  ASSERT_EQ(setup.filter_count, 1);
  EXPECT_EQ(str(setup.filter_names[0]), "Levels");
  EXPECT_EQ(str(setup.filter_masks[0]), "*.dat");
  EXPECT_EQ(setup.initial_filter, 0);
}

TEST_F(FileDialogSetup, NothingGivenIsOneFilterForAllFilesInTheCurrentDirectory) {
  make("", "", "");
  ASSERT_EQ(setup.filter_count, 1);
  EXPECT_EQ(str(setup.filter_names[0]), "All files (*.*)");
  EXPECT_EQ(str(setup.filter_masks[0]), "*.*");
  Text current = sys::current_directory();
  EXPECT_EQ(str(setup.directory), str(current));
  text_release(current);
  EXPECT_EQ(str(setup.name), "");
  EXPECT_EQ(str(setup.default_extension), "");
}

TEST_F(FileDialogSetup, DirectoriesKeepTheirRoots) {
  struct Case {
    const char* file_name;
    const char* directory;
    const char* name;
  };
  const Case cases[] = {
      {"\\level.dat", "\\", "level"}, {"C:\\level.dat", "C:\\", "level"},
      {"C:level.dat", "C:", "level"}, {"games\\sub\\x", "games\\sub", "x"},
      {"games\\", "games", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    make("", "", c.file_name);
    EXPECT_EQ(str(setup.directory), c.directory);
    EXPECT_EQ(str(setup.name), c.name);
    ui::file_dialog_setup_release(setup);
  }
}

TEST_F(FileDialogSetup, MasksAreCleanedAndGiveTheExtension) {
  struct Case {
    const char* names;
    const char* masks;
    const char* file_name;
    int32_t count;
    const char* first_mask;
    const char* last_mask;
    const char* extension;
    int32_t initial;
  };
  const Case cases[] = {
      // Spaces and the semicolons around a mask go.
      {"Texts", "; *.txt ;", "", 1, "*.txt", "*.txt", "txt", 0},
      // No extension of its own: the first mask with one gives it.
      {"All\r\nTexts", "*.*\r\n*.txt;*.doc", "notes", 2, "*.*", "*.txt;*.doc", "txt", 1},
      // The name's extension picks the last filter that has it.
      {"A\r\nB\r\nC", "*.dat\r\n*.txt;*.DAT\r\n*.bin", "a.dat", 3, "*.dat", "*.bin", "dat", 1},
      // An extension no filter has is no default.
      {"Texts", "*.txt", "x.dat", 1, "*.txt", "*.txt", "", 0},
      // An extension that is a mask counts as none.
      {"Texts", "*.txt", "*.*", 1, "*.txt", "*.txt", "txt", 0},
      // Masks without a dot give no extension; they stay as given.
      {"Odd", "txt", "", 1, "txt", "txt", "", 0},
      // More names than masks: the others take every file.
      {"A\r\nB\r\nC", "*.a", "", 3, "*.a", "*.*", "a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masks);
    make(c.names, c.masks, c.file_name);
    EXPECT_EQ(setup.filter_count, c.count);
    EXPECT_EQ(str(setup.filter_masks[0]), c.first_mask);
    EXPECT_EQ(str(setup.filter_masks[setup.filter_count - 1]), c.last_mask);
    EXPECT_EQ(str(setup.default_extension), c.extension);
    EXPECT_EQ(setup.initial_filter, c.initial);
    ui::file_dialog_setup_release(setup);
  }
}

TEST_F(FileDialogSetup, ThousandsOfFilters) {
  std::string names, masks;
  for (int i = 0; i < 3000; ++i) {
    names += "Kind " + std::to_string(i) + "\r\n";
    masks += "*.k" + std::to_string(i) + "\r\n";
  }
  make(names.c_str(), masks.c_str(), "x.k2999");
  EXPECT_EQ(setup.filter_count, 3000);
  EXPECT_EQ(setup.initial_filter, 2999);
  EXPECT_EQ(str(setup.default_extension), "k2999");
}

}  // namespace
