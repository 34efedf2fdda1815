// The standard dialogs on the offscreen platform, answered by a "user" who
// acts on the modal dialog once it is up.
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "ui/main_window_fixture.h"

using namespace ui;

namespace {

class Dialogs : public MainWindowTest {
 protected:
  // Runs act on the modal dialog as soon as the event loop shows it.
  static void when_shown(std::function<void(QWidget*)> act) {
    // The dialog calls block in their own event loop, so the action has to be queued before the
    // call. A timer of 0 ms fires once that loop runs, when the dialog is the active modal widget.
    // The action is copied into the timer; what it captures by reference stays alive because the
    // dialog call returns within the same scope.
    QTimer::singleShot(0, [act] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      act(dialog);
    });
  }

  // Receives the answer as UTF-8 with its length; the context is the std::string to fill.
  static void take(const char* utf8, int32_t length, void* context) {
    static_cast<std::string*>(context)->assign(utf8, static_cast<size_t>(length));
  }

  static QPushButton* button(QWidget* dialog, const QString& text) {
    // Button texts may hold "&" marks for their shortcut keys, so these are dropped from a copy
    // before comparing. Gives null when no button has the text.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text().remove(u'&') == text) return b;
    return nullptr;
  }
};

TEST_F(Dialogs, AMessageBoxGivesTheNumberOfTheButtonPressed) {
  struct Case {
    platform::MessageButtons buttons;
    int32_t default_button;
    const char* press;  // null: Enter, which presses the default
    int32_t answer;
  };
  // Default buttons are counted from 1 in the order of the set's name: 2 of yes_no is No, 3 of
  // abort_retry_ignore is Ignore. Where a button is pressed by its text, the default is a
  // different or the same one and does not decide the answer.
  const Case cases[] = {
      {platform::MessageButtons::ok, 1, nullptr, platform::kAnswerOk},
      {platform::MessageButtons::yes_no, 2, nullptr, platform::kAnswerNo},
      {platform::MessageButtons::yes_no_cancel, 1, "Cancel", platform::kAnswerCancel},
      {platform::MessageButtons::abort_retry_ignore, 3, nullptr, platform::kAnswerIgnore},
      {platform::MessageButtons::retry_cancel, 1, "Retry", platform::kAnswerRetry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.buttons));
    when_shown([&c](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), "Text");
      EXPECT_EQ(box->icon(), QMessageBox::Question);
      // The default button is clicked directly instead of sending Enter, so what is tested is
      // which button was made the default.
      if (c.press)
        button(dialog, c.press)->click();
      else
        box->defaultButton()->click();
    });
    EXPECT_EQ(platform::message_box(main_window(), "Text", "Caption", c.buttons, c.default_button,
                                    platform::MessageIcon::question),
              c.answer);
  }
}

TEST_F(Dialogs, TheInputDialogShowsItsLinesAndGivesTheTextOrNothing) {
  platform::InputDialog input;
  input.caption = "Name";
  input.lines[0] = "Who";
  input.lines[1] = "are";
  input.lines[2] = "you?";
  input.text = "nobody";
  input.cancel = "Zrušit";
  when_shown([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Name");
    QStringList lines;
    for (QLabel* label : dialog->findChildren<QLabel*>()) lines << label->text();
    // The labels come in the order they were made, so this also checks the order of the lines.
    EXPECT_EQ(lines, (QStringList{"Who", "are", "you?"}));
    auto* edit = dialog->findChild<QLineEdit*>();
    EXPECT_EQ(edit->text(), "nobody");
    edit->setText("Anna");
    // Enter in the edit accepts the dialog, just as its OK button would.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  std::string text;
  EXPECT_TRUE(platform::input_dialog(main_window(), input, take, &text));
  EXPECT_EQ(text, "Anna");

  // The button is found by the caption the program gave it, so this also shows that the caption
  // replaced the standard one.
  when_shown([](QWidget* dialog) { button(dialog, QString::fromUtf8("Zrušit"))->click(); });
  // A marker: on cancel the call gives false and must not call take at all, not even with an empty
  // text.
  text = "untouched";
  EXPECT_FALSE(platform::input_dialog(main_window(), input, take, &text));
  EXPECT_EQ(text, "untouched");
}

TEST_F(Dialogs, FileDialogsStartInTheirDirectoryWithTheirFilters) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The file has to exist for the dialog to accept it. Its name is given below without the
  // extension, so "level" must be completed with "dat".
  QFile(dir.filePath("level.dat")).open(QIODevice::WriteOnly);
  const platform::FileFilter filters[] = {
      {"Texts", "*.txt"}, {"Levels", "*.dat;*.lvl"}, {"All", "*.*"}};
  const QByteArray path = dir.path().toUtf8();
  platform::FileDialog file;
  file.caption = "Open a level";
  file.filters = filters;
  file.filter_count = 3;
  // Filters are counted from 0, so 1 is "Levels".
  file.initial_filter = 1;
  file.directory = path.constData();
  file.name = "level";
  file.default_extension = "dat";
  when_shown([&dir](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open a level");
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    // The masks are not shown with the names.
    EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
    // Masks parted by semicolons become Qt's list parted by spaces, and "*.*" becomes "*", which
    // also matches names without a dot.
    EXPECT_EQ(dialog->nameFilters()[1], "Levels (*.dat *.lvl)");
    EXPECT_EQ(dialog->selectedNameFilter(), "Levels");
    EXPECT_EQ(dialog->nameFilters().last(), "All (*)");
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  std::string chosen;
  EXPECT_TRUE(platform::file_dialog(main_window(), file, take, &chosen));
  EXPECT_EQ(QFileInfo(QString::fromStdString(chosen)).canonicalFilePath(),
            QFileInfo(dir.filePath("level.dat")).canonicalFilePath());

  // A directory that is not there: the current one.
  const QByteArray missing = dir.filePath("not/there").toUtf8();
  file.directory = missing.constData();
  when_shown([](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());
    // Rejecting makes the call give false.
    dialog->reject();
  });
  EXPECT_FALSE(platform::file_dialog(main_window(), file, take, &chosen));
}

// What the find dialog reported last.
struct Found {
  std::string text;
  bool match_case = false, whole_word = false, find = false;
  int reports = 0;
};
// The report function takes no context argument, so what it was told has to be kept in a global.
Found g_found;

void found(const char* utf8, int32_t length, bool match_case, bool whole_word, bool find) {
  // The whole record is replaced, but the count goes on from the old one, so a second report would
  // show.
  g_found = {std::string(utf8, static_cast<size_t>(length)), match_case, whole_word, find,
             g_found.reports + 1};
}

TEST_F(Dialogs, TheFindDialogReportsItsChoicesOnceAndCloses) {
  g_found = {};
  // Unlike the other dialogs this one does not block: the call returns with the dialog open, and
  // the test works on it directly, without a timer.
  platform::find_dialog_open(main_window(), "old", true, false, found);
  ASSERT_TRUE(platform::find_dialog_open_now());
  QWidget* dialog = nullptr;
  // The application's top-level widgets include the main window and possibly hidden ones, so the
  // dialog is picked by its edit, its visibility and its title together.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->findChild<QLineEdit*>() && w->isVisible() && w->windowTitle() == "Find") dialog = w;
  ASSERT_NE(dialog, nullptr);
  auto* edit = dialog->findChild<QLineEdit*>();
  EXPECT_EQ(edit->text(), "old");
  EXPECT_EQ(edit->maxLength(), 127);
  edit->setText("needle");
  // The last check box is the one for whole words. Matching case was already on from the opening
  // call, so both are expected in the report.
  dialog->findChildren<QCheckBox*>().last()->setChecked(true);
  button(dialog, "Find Next")->click();
  EXPECT_FALSE(platform::find_dialog_open_now());
  EXPECT_EQ(g_found.reports, 1);
  EXPECT_EQ(g_found.text, "needle");
  EXPECT_TRUE(g_found.match_case && g_found.whole_word && g_found.find);

  // Closed by the program: nothing is reported.
  platform::find_dialog_open(main_window(), "", false, false, found);
  // g_found is not cleared before this, so the count staying at 1 shows that closing made no
  // report.
  platform::find_dialog_close();
  EXPECT_EQ(g_found.reports, 1);
  EXPECT_FALSE(platform::find_dialog_open_now());
}

}  // namespace
