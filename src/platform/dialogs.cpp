/*
 * Shows Qt dialogs for messages, a line of input, file names and search texts, and turns what the
 * user did into answer numbers, a bool or a callback. The message, input and file dialogs live on
 * the stack and block in exec until closed. The find dialog is made on the heap, returns at once
 * and reports later through its procedure, with g_find tracking the current one. Text comes in as
 * UTF-8, becomes QString for Qt and goes back as UTF-8 bytes that live only during the callback.
 * Without a started application nothing is shown.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/application.h"
#include "platform/window_qt.h"

namespace platform {
namespace {

// A null pointer gives an empty string, since fromUtf8 accepts it.
QString qstring(const char* utf8) { return QString::fromUtf8(utf8); }

// The length counts bytes, not characters: "é" is handed over with length 2. The buffer dies on
// return, so take must copy what it wants to keep.
void hand(const QString& text, TextTaker take, void* context) {
  const QByteArray utf8 = text.toUtf8();
  take(utf8.constData(), static_cast<int32_t>(utf8.size()), context);
}

// Puts the dialog's centre on the owner's, or on the screen's without one.
void centre_on(QWidget* dialog, QWidget* owner) {
  // The size must be settled first, because the move below is worked out from the dialog's rect.
  dialog->adjustSize();
  QRect area;
  if (owner && owner->isVisible())
    area = owner->frameGeometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  // An owner frame at 100,100 of 800 x 600 has its centre at 499,399; a dialog of 300 x 200 has
  // its own at 149,99 and so moves to 350,300. With neither a visible owner nor a screen, the area
  // stays invalid and the dialog is not moved.
  if (area.isValid()) dialog->move(area.center() - dialog->rect().center());
}

// buttons[i] answers with answers[i]; only the first count entries are real, the rest fill up the
// arrays.
struct ButtonSet {
  QMessageBox::StandardButton buttons[3];
  int32_t answers[3];
  int32_t count;
};

ButtonSet buttons_of(MessageButtons buttons) {
  using B = QMessageBox::StandardButton;
  switch (buttons) {
    // OK alone leaves the switch for the last return, which also serves a value that matches no
    // case.
    case MessageButtons::ok:
      break;
    case MessageButtons::ok_cancel:
      return {{B::Ok, B::Cancel, B::NoButton}, {kAnswerOk, kAnswerCancel, 0}, 2};
    case MessageButtons::abort_retry_ignore:
      return {{B::Abort, B::Retry, B::Ignore}, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}, 3};
    case MessageButtons::yes_no_cancel:
      return {{B::Yes, B::No, B::Cancel}, {kAnswerYes, kAnswerNo, kAnswerCancel}, 3};
    case MessageButtons::yes_no:
      return {{B::Yes, B::No, B::NoButton}, {kAnswerYes, kAnswerNo, 0}, 2};
    case MessageButtons::retry_cancel:
      return {{B::Retry, B::Cancel, B::NoButton}, {kAnswerRetry, kAnswerCancel, 0}, 2};
  }
  return {{B::Ok, B::NoButton, B::NoButton}, {kAnswerOk, 0, 0}, 1};
}

QMessageBox::Icon icon_of(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::stop:
      return QMessageBox::Critical;
    case MessageIcon::question:
      return QMessageBox::Question;
    case MessageIcon::exclamation:
      return QMessageBox::Warning;
    case MessageIcon::information:
      return QMessageBox::Information;
    case MessageIcon::none:
      break;
  }
  return QMessageBox::NoIcon;
}

// The find dialog: a text, two choices, a button to find and one to close.
class FindDialog : public QDialog {
 public:
  FindDialog(QWidget* owner, FindProcedure procedure) : QDialog(owner), procedure_(procedure) {
    setWindowTitle(QStringLiteral("Find"));
    text = new QLineEdit(this);
    // Also cuts a longer text set by the program: of 200 characters the first 127 stay.
    text->setMaxLength(127);
    match_case = new QCheckBox(QStringLiteral("Match &case"), this);
    whole_word = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    auto* find = new QPushButton(QStringLiteral("&Find Next"), this);
    find->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), this));
    row->addWidget(text, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    auto* left = new QVBoxLayout;
    left->addLayout(row);
    left->addWidget(match_case);
    left->addWidget(whole_word);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    connect(find, &QPushButton::clicked, this, [this] { finish(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(text, &QLineEdit::textChanged, find,
            [find](const QString& t) { find->setEnabled(!t.isEmpty()); });
    // Closing deletes the dialog later, from the event loop, so it still exists while finish and
    // its callers unwind.
    setAttribute(Qt::WA_DeleteOnClose);
  }

  // The dialog owns these as child widgets; find_dialog_open fills them before the dialog is
  // shown.
  QLineEdit* text;
  QCheckBox* match_case;
  QCheckBox* whole_word;

  // Closed by the program: nothing is reported.
  void close_quietly() {
    // Cleared first, so that no later path through report can call it.
    procedure_ = nullptr;
    QDialog::reject();
  }

 protected:
  // The close box, Esc and Cancel.
  void reject() override { finish(false); }

 private:
  void finish(bool find) {
    // Reported while the dialog is still visible: a find_dialog_open from inside the procedure
    // therefore does nothing.
    report(find);
    QDialog::done(find ? Accepted : Rejected);
  }
  // Find and cancel both hand over the text and the choices; only the last argument tells them
  // apart.
  void report(bool find) {
    FindProcedure procedure = procedure_;
    // Forgotten before the call, so that closing the dialog again from inside the procedure cannot
    // report twice.
    procedure_ = nullptr;
    if (!procedure) return;
    const QByteArray utf8 = text->text().toUtf8();
    procedure(utf8.constData(), static_cast<int32_t>(utf8.size()), match_case->isChecked(),
              whole_word->isChecked(), find);
  }
  // Null once the dialog has reported or was closed by the program.
  FindProcedure procedure_;
};

// Becomes null by itself when the dialog is deleted, be it after closing or together with its
// owner.
QPointer<FindDialog> g_find;

}  // namespace

bool dialogs_visible() {
  // The platform name is asked for only once the application runs; the two names below are Qt
  // platforms that put nothing on a display.
  if (!application_started()) return false;
  const QString name = QGuiApplication::platformName();
  return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

int32_t message_box(Window* owner, const char* text, const char* caption, MessageButtons buttons,
                    int32_t default_button, MessageIcon icon) {
  // 0 tells the caller that no box was shown.
  if (!application_started()) return 0;
  QMessageBox box(icon_of(icon), qstring(caption), qstring(text), QMessageBox::NoButton,
                  window_widget(owner));
  const ButtonSet set = buttons_of(buttons);
  // Keeps the pointers in the order of the set, so that the pressed button leads back to its
  // answer.
  QAbstractButton* made[3] = {};
  for (int32_t i = 0; i < set.count; ++i) made[i] = box.addButton(set.buttons[i]);
  // default_button counts from 1 and is forced into the set: 3 with Yes and No becomes 2, so index
  // 1, No; 0 becomes the first button.
  const int32_t d = std::clamp(default_button, 1, set.count) - 1;
  box.setDefaultButton(static_cast<QPushButton*>(made[d]));
  // Esc gives Cancel where there is one, else OK where there is one.
  for (int32_t i = 0; i < set.count; ++i)
    if (set.answers[i] == kAnswerCancel || (set.count == 1 && set.answers[i] == kAnswerOk))
      box.setEscapeButton(made[i]);
  box.exec();
  // Esc counts as a click on the escape button, so the loop below finds its answer too.
  QAbstractButton* pressed = box.clickedButton();
  for (int32_t i = 0; i < set.count; ++i)
    if (pressed == made[i]) return set.answers[i];
  // Closed without a button (a box without Cancel closed by the window
  // manager): the default.
  return set.answers[d];
}

// True only when the user accepted; otherwise take is not called.
bool input_dialog(Window* owner, const InputDialog& input, TextTaker take, void* context) {
  if (!application_started()) return false;
  QWidget* parent = window_widget(owner);
  QDialog dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(qstring(input.caption));
  auto* layout = new QVBoxLayout(&dialog);
  for (const char* line : input.lines) {
    auto* label = new QLabel(qstring(line), &dialog);
    label->setAlignment(Qt::AlignHCenter);
    // Keeps Qt from reading markup into a line that holds characters such as "<".
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
  }
  auto* edit = new QLineEdit(qstring(input.text), &dialog);
  edit->setMinimumWidth(360);
  layout->addWidget(edit);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  // Enter in the edit accepts the dialog.
  ok->setDefault(true);
  auto* cancel = new QPushButton(qstring(input.cancel), &dialog);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addStretch(1);
  layout->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  // The parent may be a widget inside a window; window() gives the top-level one, whose frame
  // counts for centring.
  centre_on(&dialog, parent ? parent->window() : nullptr);
  edit->setFocus();
  if (dialog.exec() != QDialog::Accepted) return false;
  hand(edit->text(), take, context);
  return true;
}

bool file_dialog(Window* owner, const FileDialog& file, TextTaker take, void* context) {
  if (!application_started()) return false;
  QFileDialog dialog(window_widget(owner));
  // Qt's own dialog is used on every desktop; this is set before the other properties, as they
  // apply to the dialog so chosen.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The masks are the filter's, not part of its name.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(file.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Names of files that are not there yet may be given; their directory
  // must be there.
  dialog.setFileMode(QFileDialog::AnyFile);
  // Caption, default extension and name are read through their pointers and must not be null; an
  // empty one leaves Qt's default.
  if (*file.caption) dialog.setWindowTitle(qstring(file.caption));
  QStringList filters;
  for (int32_t k = 0; k < file.filter_count; ++k) {
    // "*.*" takes every name, with an extension or without.
    QStringList masks = qstring(file.filters[k].masks).split(u';', Qt::SkipEmptyParts);
    for (QString& mask : masks)
      if (mask == QLatin1String("*.*")) mask = QStringLiteral("*");
    // Qt wants the masks in brackets, split by spaces: the name "Text" with "*.txt;*.*" becomes
    // "Text (*.txt *)". Both arguments are put in at once, so a "%1" within a name stays as it is.
    filters << QStringLiteral("%1 (%2)").arg(qstring(file.filters[k].name), masks.join(u' '));
  }
  dialog.setNameFilters(filters);
  // Counts from 0; an index outside the list, such as -1, selects nothing here.
  if (file.initial_filter >= 0 && file.initial_filter < filters.size())
    dialog.selectNameFilter(filters[file.initial_filter]);
  // A directory that is not there leaves the dialog in the current one.
  const QString directory = qstring(file.directory);
  dialog.setDirectory(!directory.isEmpty() && QDir(directory).exists() ? directory
                                                                       : QDir::currentPath());
  // Qt appends it to a typed name that has no extension.
  if (*file.default_extension) dialog.setDefaultSuffix(qstring(file.default_extension));
  // Comes after setDirectory, because a bare name is looked up in the dialog's current directory.
  if (*file.name) dialog.selectFile(qstring(file.name));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  hand(chosen.first(), take, context);
  return true;
}

// While one find dialog is visible a second call changes nothing: its text and choices are dropped
// and its procedure is never called.
void find_dialog_open(Window* owner, const char* text, bool match_case, bool whole_word,
                      FindProcedure procedure) {
  if (!application_started() || find_dialog_open_now()) return;
  QWidget* parent = window_widget(owner);
  // An earlier dialog that is closed but not yet deleted may still be around; its deletion does
  // not touch g_find, which now points to the new one.
  g_find = new FindDialog(parent, procedure);
  g_find->text->setText(qstring(text));
  g_find->match_case->setChecked(match_case);
  g_find->whole_word->setChecked(whole_word);
  centre_on(g_find, parent ? parent->window() : nullptr);
  g_find->show();
  g_find->activateWindow();
}

// A closed dialog is deleted once the event loop comes round.
bool find_dialog_open_now() { return g_find && g_find->isVisible(); }

// The procedure hears nothing of this, and without an open dialog the call does nothing.
void find_dialog_close() {
  if (find_dialog_open_now()) g_find->close_quietly();
}

}  // namespace platform
