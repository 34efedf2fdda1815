/*
 * Builds a program's controls out of Qt widgets and lets the program read, change and operate
 * them. control_create makes the widget for a type, keeps pointers to its parts in a Control, and
 * wires Qt's signals and a Reporter to notify, which hands the control's number and a notice to
 * the program's procedure. The other calls test those pointers to find what they can work on. A
 * window can delete a widget before its Control is destroyed, so the calls check that the widget
 * is still there before they touch a part.
 */
#include "platform/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/application.h"
#include "platform/event_loop.h"
#include "platform/font_qt.h"
#include "platform/window_qt.h"

namespace platform {
namespace {

// The procedure is looked up at each notice, so a change of procedure takes effect at once; while
// none is set, notices are dropped.
void notify(int32_t number, ControlNotice notice) {
  if (ControlProcedure procedure = control_procedure()) procedure(number, notice);
}

// The length counts bytes of UTF-8, not characters, so the text needs no null at its end.
QString qstring(const char* utf8, int32_t length) { return QString::fromUtf8(utf8, length); }

// Red is in the lowest byte, then green, then blue: 0xFF8040 gives red 0x40, green 0x80 and blue
// 0xFF. Bits above the lowest 24 are ignored.
QColor colour_of(uint32_t reference) {
  return QColor(reference & 0xFF, (reference >> 8) & 0xFF, (reference >> 16) & 0xFF);
}

// The inverse of colour_of for opaque colours. The top byte is left 0, so results can be compared
// directly with references that have it 0 too, as control_set_colours does.
uint32_t reference_of(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}

// ---- Widgets with the behaviour of the run-time's controls ----

// Check boxes and radio buttons take clicks anywhere on them, not only on
// their mark and text.
class CheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

// Check boxes with a third state go unchecked, checked, indeterminate, and
// round again.
class CheckBox3 : public CheckBox {
 public:
  using CheckBox::CheckBox;

 protected:
  // Qt's own order for three states goes by their values, 0 unchecked, 1 partial, 2 checked, and
  // would show the indeterminate state before the checked one; hence the steps are spelled out
  // here.
  void nextCheckState() override {
    switch (checkState()) {
      case Qt::Unchecked:
        setCheckState(Qt::Checked);
        break;
      case Qt::Checked:
        setCheckState(Qt::PartiallyChecked);
        break;
      case Qt::PartiallyChecked:
        setCheckState(Qt::Unchecked);
        break;
    }
  }
};

// A click checks a radio button and never unchecks it; its group is the
// run-time's to keep.
class RadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
  // Qt emits clicked after this even when the button was checked before, so the program hears of a
  // click on a radio button that is already on.
  void nextCheckState() override { setChecked(true); }
};

// Icon buttons show the check state the program gives them; a click leaves
// it as it is.
class IconButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  // The button is checkable, so Qt would toggle it here. Doing nothing keeps the state last set by
  // control_set_check, while the clicked signal still goes out.
  void nextCheckState() override {}
};

// Picture boxes stretch their picture over the whole box, pixel by pixel.
class PictureBox : public QWidget {
 public:
  using QWidget::QWidget;
  // Null while there is no picture, and then nothing is painted. Whoever sets it must call update
  // as well, as control_set_image does.
  QImage image;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image.isNull()) return;
    QPainter painter(this);
    // Without smoothing, an enlarged picture keeps hard pixel edges: 32 by 32 pixels in a box of
    // 64 by 64 become blocks of 2 by 2.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), image);
  }
};

// A combo box whose list is always shown: an edit above a list.
class SimpleCombo : public QWidget {
 public:
  // The edit and the list are children of this widget and are deleted with it. The list has the
  // only stretch factor, so it takes the height that the edit leaves over.
  explicit SimpleCombo(QWidget* parent) : QWidget(parent) {
    edit = new QLineEdit(this);
    list = new QListWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit);
    layout->addWidget(list, 1);
    // Focus given to the whole box lands in the edit, so the box itself is not the focus widget;
    // control_has_focus allows for that.
    setFocusProxy(edit);
  }
  QLineEdit* edit;
  QListWidget* list;
};

}  // namespace

// One control as the program holds it. make_widget sets the part pointers once, and a null pointer
// means the type has no such part. Qt owns the parts through their parent widgets, and these plain
// pointers do not become null when the parts are deleted, so they may be used only while widget is
// not null.
struct Control {
  ControlType type = ControlType::push_button;
  // Sent with each notice so that the program can tell its controls apart. The signal handlers
  // copy it when they are connected, so changing it later would not reach them.
  int32_t number = -1;
  QPointer<QWidget> widget;  // gone when its window took it along
  // The parts that the calls below work on, by type.
  QAbstractButton* button = nullptr;
  QLineEdit* line = nullptr;  // also the edit of combo boxes
  QPlainTextEdit* plain = nullptr;
  QTextEdit* rich = nullptr;
  QListWidget* list = nullptr;  // also the list of simple combo boxes
  QComboBox* combo = nullptr;
  QLabel* label = nullptr;
  QGroupBox* group = nullptr;
  PictureBox* picture = nullptr;
  QProgressBar* progress = nullptr;
  QSlider* slider = nullptr;
  // A push button is only checked or not, so the indeterminate state would be lost if it were not
  // kept here.
  CheckState icon_state = CheckState::unchecked;  // icon buttons
  // A child of the widget, so Qt deletes it together with the widget.
  QObject* reporter = nullptr;
};

namespace {

// Reports what the user does with a control that its widgets have no
// signal for: the focus coming in, and clicks on labels and boxes.
class Reporter : public QObject {
 public:
  // The Control is borrowed and must outlive the widget that this object is a child of;
  // control_destroy deletes them in that order.
  Reporter(Control* control, QObject* parent) : QObject(parent), control_(control) {}

 protected:
  // Returns false for the events it reports too, so that the widget goes on to handle them as
  // usual.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        notify(control_->number, ControlNotice::focus_gained);
        break;
      case QEvent::MouseButtonPress:
        if (clickable() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
          notify(control_->number, ControlNotice::clicked);
        break;
      // Qt sends a press for the first click and this event in place of the second press, so a
      // double click gives a clicked notice and then a double_clicked one.
      case QEvent::MouseButtonDblClick:
        if (clickable() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
          notify(control_->number, ControlNotice::double_clicked);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // Buttons and lists report clicks through their own signals; if they counted here, one click
  // would be reported twice. Icon boxes count, as they are labels.
  bool clickable() const { return control_->label || control_->picture; }
  Control* control_;
};

// The reporter must exist by now, and a filter sees only the events of the widget it is installed
// on, so inner parts need a call of their own.
void watch(Control* control, QWidget* part) { part->installEventFilter(control->reporter); }

bool is_text_edit(const Control* c) { return c->plain || c->rich; }

// Gives the two kinds of text edit one document type, so that positions, lines and searches need
// no separate code. Null for other controls, which control_find relies on.
QTextDocument* document_of(const Control* c) {
  if (c->plain) return c->plain->document();
  if (c->rich) return c->rich->document();
  return nullptr;
}

// Only for controls that pass is_text_edit, as rich is used unchecked when plain is null. Qt
// returns a copy of the cursor: moving it changes nothing on screen until set_cursor puts it back.
QTextCursor cursor_of(const Control* c) {
  return c->plain ? c->plain->textCursor() : c->rich->textCursor();
}

// Puts back a cursor taken with cursor_of and scrolls so that the caret can be seen. It has the
// same precondition as cursor_of.
void set_cursor(Control* c, const QTextCursor& cursor) {
  if (c->plain) {
    c->plain->setTextCursor(cursor);
    c->plain->ensureCursorVisible();
  } else {
    c->rich->setTextCursor(cursor);
    c->rich->ensureCursorVisible();
  }
}

// The list part, for lists and simple combo boxes.
QListWidget* list_of(const Control* c) { return c->list; }

// Makes the six button types, which share one clicked signal. The default branch is the radio
// button, so a new button type added in make_widget needs its own case here or it becomes a radio
// button.
void make_buttons(Control* c, QWidget* parent) {
  QAbstractButton* button = nullptr;
  switch (c->type) {
    case ControlType::push_button:
    case ControlType::default_button: {
      auto* push = new QPushButton(parent);
      push->setDefault(c->type == ControlType::default_button);
      // In a dialog, Qt makes an auto-default button the default while it has the focus. With that
      // off, the Enter key stays with the button created as default_button.
      push->setAutoDefault(false);
      button = push;
      break;
    }
    case ControlType::icon_button: {
      auto* icon = new IconButton(parent);
      icon->setCheckable(true);
      icon->setAutoDefault(false);
      icon->setIconSize(QSize(32, 32));
      button = icon;
      break;
    }
    case ControlType::check_box:
      button = new CheckBox(parent);
      break;
    case ControlType::check_box3: {
      auto* box = new CheckBox3(parent);
      box->setTristate(true);
      button = box;
      break;
    }
    default: {
      auto* radio = new RadioButton(parent);
      // Qt would otherwise uncheck the other radio buttons with the same parent, and here the
      // controls of a window share that parent whatever group they belong to.
      radio->setAutoExclusive(false);
      button = radio;
      break;
    }
  }
  c->button = button;
  c->widget = button;
  // The handler copies the number rather than the Control pointer, so it does not depend on how
  // long the Control lives.
  QObject::connect(button, &QAbstractButton::clicked,
                   [number = c->number] { notify(number, ControlNotice::clicked); });
}

// Shared by list boxes and simple combo boxes. currentRowChanged comes from changes by the program
// as well as the user, so control_list_select raises selection_changed too when the row changes.
void make_list(Control* c, QListWidget* list) {
  c->list = list;
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  QObject::connect(list, &QListWidget::currentRowChanged,
                   [number = c->number] { notify(number, ControlNotice::selection_changed); });
  QObject::connect(list, &QListWidget::itemDoubleClicked,
                   [number = c->number] { notify(number, ControlNotice::double_clicked); });
}

// For the edits of combo boxes. textEdited comes only from the user's typing, so text set by the
// program or copied from a chosen row raises no edit_changed.
void make_edit_signals(Control* c, QLineEdit* line) {
  c->line = line;
  QObject::connect(line, &QLineEdit::textEdited,
                   [number = c->number] { notify(number, ControlNotice::edit_changed); });
}

// Makes the widget for the control's type and sets widget along with the pointers to its parts.
// Each case must set widget, as control_create uses it straight afterwards without a check.
void make_widget(Control* c, QWidget* parent) {
  const int32_t number = c->number;
  switch (c->type) {
    case ControlType::push_button:
    case ControlType::default_button:
    case ControlType::icon_button:
    case ControlType::check_box:
    case ControlType::check_box3:
    case ControlType::radio_button:
      make_buttons(c, parent);
      break;
    case ControlType::line_edit: {
      auto* line = new QLineEdit(parent);
      c->line = line;
      c->widget = line;
      // Unlike textEdited in combo boxes, textChanged also comes when the program sets the text,
      // so control_set_text raises this notice if the text differs.
      QObject::connect(line, &QLineEdit::textChanged,
                       [number] { notify(number, ControlNotice::text_changed); });
      break;
    }
    case ControlType::text_edit: {
      auto* plain = new QPlainTextEdit(parent);
      plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      plain->setTabChangesFocus(false);
      c->plain = plain;
      c->widget = plain;
      QObject::connect(plain, &QPlainTextEdit::textChanged,
                       [number] { notify(number, ControlNotice::text_changed); });
      break;
    }
    case ControlType::rich_edit:
    case ControlType::rich_edit_no_wrap: {
      auto* rich = new QTextEdit(parent);
      // This concerns what the user pastes or drops, which comes in as plain text.
      // control_set_rich_text can still insert formatted text, as it works on the document.
      rich->setAcceptRichText(false);
      rich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      if (c->type == ControlType::rich_edit_no_wrap) {
        rich->setLineWrapMode(QTextEdit::NoWrap);
        rich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab stops every 2/3 inch, as 96 pixels make an inch.
        rich->setTabStopDistance(64);
      }
      c->rich = rich;
      c->widget = rich;
      QObject::connect(rich, &QTextEdit::textChanged,
                       [number] { notify(number, ControlNotice::text_changed); });
      break;
    }
    case ControlType::group_box:
      c->group = new QGroupBox(parent);
      c->widget = c->group;
      // A frame around other controls, which stay the window's.
      c->group->setAttribute(Qt::WA_TransparentForMouseEvents);
      break;
    case ControlType::list_box: {
      auto* list = new QListWidget(parent);
      c->widget = list;
      make_list(c, list);
      break;
    }
    case ControlType::combo_simple: {
      auto* simple = new SimpleCombo(parent);
      c->widget = simple;
      // This connects the selection notice before the handler below that fills the edit. Qt runs
      // handlers in the order they were connected, so the notice goes out before the edit has the
      // text of the new row.
      make_list(c, simple->list);
      make_edit_signals(c, simple->edit);
      // Choosing a row puts its text into the edit.
      QObject::connect(simple->list, &QListWidget::currentRowChanged, [simple](int row) {
        // With no current row, item(-1) is null and the edit keeps its text.
        if (QListWidgetItem* item = simple->list->item(row)) simple->edit->setText(item->text());
      });
      break;
    }
    case ControlType::combo_list:
    case ControlType::combo_edit: {
      auto* combo = new QComboBox(parent);
      // Must come before lineEdit is asked for below: Qt creates the edit here, and a combo box
      // that is not editable has none.
      combo->setEditable(c->type == ControlType::combo_edit);
      combo->setInsertPolicy(QComboBox::NoInsert);
      c->combo = combo;
      c->widget = combo;
      QObject::connect(combo, &QComboBox::currentIndexChanged,
                       [number] { notify(number, ControlNotice::selection_changed); });
      if (combo->lineEdit()) make_edit_signals(c, combo->lineEdit());
      break;
    }
    case ControlType::label_left:
    case ControlType::label_centre:
    case ControlType::label_right:
    case ControlType::icon_box: {
      auto* label = new QLabel(parent);
      // By default a label guesses the format and would render text that looks like HTML as
      // markup.
      label->setTextFormat(Qt::PlainText);
      if (c->type == ControlType::icon_box) {
        label->setAlignment(Qt::AlignCenter);
      } else {
        label->setWordWrap(true);
        const Qt::Alignment side = c->type == ControlType::label_centre  ? Qt::AlignHCenter
                                   : c->type == ControlType::label_right ? Qt::AlignRight
                                                                         : Qt::AlignLeft;
        label->setAlignment(side | Qt::AlignTop);
      }
      c->label = label;
      c->widget = label;
      break;
    }
    case ControlType::picture_box:
      c->picture = new PictureBox(parent);
      c->widget = c->picture;
      break;
    case ControlType::progress_bar:
      c->progress = new QProgressBar(parent);
      c->progress->setRange(0, 100);
      c->progress->setValue(0);
      c->progress->setTextVisible(false);
      c->widget = c->progress;
      break;
    case ControlType::slider:
    case ControlType::slider_vertical: {
      const bool vertical = c->type == ControlType::slider_vertical;
      auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
      // The same range of 0 to 100 as the progress bar; control_set_value and control_user_choose
      // clamp to these numbers, so they must change together.
      slider->setRange(0, 100);
      slider->setPageStep(10);
      slider->setTickInterval(10);
      slider->setTickPosition(vertical ? QSlider::TicksBothSides : QSlider::TicksAbove);
      // Its values grow downwards.
      if (vertical) {
        // The first call puts 0 at the top, the second turns the keys round to match, so that the
        // Down key raises the value.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
      }
      c->slider = slider;
      c->widget = slider;
      QObject::connect(slider, &QSlider::valueChanged,
                       [number] { notify(number, ControlNotice::scrolled); });
      break;
    }
  }
}

// False for a null control and for one whose window has already deleted the widget. It cannot
// detect a Control that was itself destroyed.
bool alive(const Control* control) { return control && control->widget; }

// A control that is there, about to be changed: the change has Qt post
// events (repaints, layouts) for the next dispatch to deliver.
bool alive_to_change(const Control* control) {
  if (!alive(control)) return false;
  events_posted();
  return true;
}

QPalette::ColorRole text_role(const Control* c) {
  if (c->line || c->plain || c->rich || c->list || c->combo) return QPalette::Text;
  if (c->button && !c->label) return QPalette::ButtonText;
  return QPalette::WindowText;
}

// Picks the palette entry that the widget fills its background with. Push, default and icon
// buttons are all QPushButtons and use Button; check boxes, radio buttons and labels fall through
// to Window, which control_set_colours treats specially.
QPalette::ColorRole background_role(const Control* c) {
  if (c->line || c->plain || c->rich || c->list || c->combo) return QPalette::Base;
  if (qobject_cast<QPushButton*>(c->button)) return QPalette::Button;
  return QPalette::Window;
}

}  // namespace

QWidget* control_widget(const Control* control) {
  return control ? control->widget.data() : nullptr;
}

// Returns null if the application has not started or the window has no widget. The caller owns the
// Control and must pass it to control_destroy even if the window goes first, while the widget is a
// child of the window. The control starts hidden, until control_set_visible shows it.
Control* control_create(Window* parent, ControlType type, int32_t number) {
  QWidget* window = window_widget(parent);
  if (!application_started() || !window) return nullptr;
  Control* control = new Control;
  control->type = type;
  control->number = number;
  make_widget(control, window);
  // Needs the widget as its parent, so it comes after make_widget; the calls to watch below need
  // the reporter.
  control->reporter = new Reporter(control, control->widget);
  watch(control, control->widget);
  // In a simple combo box the edit and the list take the focus themselves, so a filter on the
  // outer widget alone would miss it.
  if (control->line && control->line != control->widget) watch(control, control->line);
  if (control->list && control->list != control->widget) watch(control, control->list);
  control->widget->hide();
  events_window_changed();
  return control;
}

void control_destroy(Control* control) {
  if (!control) return;
  // The widget goes first and takes the Reporter with it, since the Reporter points at the
  // Control. If the window has already deleted the widget, this deletes null, which does nothing.
  delete control->widget.data();
  delete control;
  events_window_changed();
}

void control_set_rect(Control* control, const Rect& rect) {
  if (!alive(control)) return;
  int height = rect.height;
  // A drop-down list's height includes its list, which shows when dropped.
  if (control->combo) height = std::min(height, control->combo->sizeHint().height());
  control->widget->setGeometry(rect.left, rect.top, std::max(rect.width, 0), std::max(height, 0));
  events_window_changed();
}

void control_set_visible(Control* control, bool visible) {
  if (!alive(control)) return;
  control->widget->setVisible(visible);
  events_window_changed();
}

bool control_visible(const Control* control) {
  // Qt counts the parents too, so a control set visible in a hidden window gives false here.
  return alive(control) && control->widget->isVisible();
}

void control_set_enabled(Control* control, bool enabled) {
  if (alive_to_change(control)) control->widget->setEnabled(enabled);
}

void control_set_read_only(Control* control, bool read_only) {
  if (!alive_to_change(control)) return;
  if (control->line) control->line->setReadOnly(read_only);
  if (control->plain) control->plain->setReadOnly(read_only);
  if (control->rich) control->rich->setReadOnly(read_only);
}

void control_focus(Control* control) {
  if (!alive(control)) return;
  control->widget->activateWindow();
  control->widget->setFocus(Qt::OtherFocusReason);
  events_window_changed();
}

bool control_has_focus(const Control* control) {
  if (!alive(control)) return false;
  QWidget* focus = QApplication::focusWidget();
  // The focus may lie in a part of the control, such as the edit or the list of a simple combo
  // box, so descendants count as well.
  return focus && (focus == control->widget || control->widget->isAncestorOf(focus));
}

void control_press(Control* control) {
  // Qt's click ignores a disabled button. On others it does what a user's click would, so the
  // program gets the clicked notice, without any mouse event.
  if (alive_to_change(control) && control->button) control->button->click();
}

// The line edit is tested first, so simple and editable combo boxes have their edit set and their
// rows left alone. Controls without text, and icon boxes, ignore the call. In edits the caret
// keeps its place as far as the new text reaches.
void control_set_text(Control* control, const char* utf8, int32_t length) {
  if (!alive_to_change(control)) return;
  const QString text = qstring(utf8, length);
  if (control->line) {
    const int caret = control->line->cursorPosition();
    control->line->setText(text);
    // A caret at 8 goes to 5 when the new text has 5 characters; setText alone would leave it at
    // the end.
    control->line->setCursorPosition(std::min<int>(caret, static_cast<int>(text.size())));
  } else if (is_text_edit(control)) {
    const int caret = cursor_of(control).selectionStart();
    if (control->plain)
      control->plain->setPlainText(text);
    else
      control->rich->setPlainText(text);
    QTextCursor cursor = cursor_of(control);
    // characterCount includes the final paragraph mark: "abc" counts 4, and its last caret
    // position is 3. Hence the 1 taken off, here and in the other calls that place a caret.
    cursor.setPosition(std::min(caret, document_of(control)->characterCount() - 1));
    set_cursor(control, cursor);
  } else if (control->button) {
    control->button->setText(text);
  } else if (control->label && control->type != ControlType::icon_box) {
    control->label->setText(text);
  } else if (control->group) {
    control->group->setTitle(text);
  }
}

// Calls take once with the control's text as UTF-8, empty if it has none or no row is chosen, and
// does not call it at all if the widget is gone. The line edit comes first, so a combo box with an
// edit gives what the edit holds, whether or not a row matches it.
void control_text(const Control* control, TextTaker take, void* context) {
  if (!alive(control)) return;
  QString text;
  if (control->line) {
    text = control->line->text();
  } else if (is_text_edit(control)) {
    text = document_of(control)->toPlainText();
  } else if (control->list) {
    QListWidgetItem* item = control->list->currentItem();
    if (item && item->isSelected()) text = item->text();
  } else if (control->combo) {
    if (control->combo->currentIndex() >= 0) text = control->combo->currentText();
  } else if (control->button) {
    text = control->button->text();
  } else if (control->label) {
    text = control->label->text();
  } else if (control->group) {
    text = control->group->title();
  }
  const QByteArray utf8 = text.toUtf8();
  // The bytes belong to a local array and go away on return, so the taker must copy what it wants
  // to keep.
  take(utf8.constData(), static_cast<int32_t>(utf8.size()), context);
}

// Setting the state from here emits no clicked signal, so the program gets no notice of its own
// change.
void control_set_check(Control* control, CheckState state) {
  if (!alive_to_change(control) || !control->button) return;
  if (auto* box = qobject_cast<QCheckBox*>(control->button)) {
    box->setCheckState(state == CheckState::checked         ? Qt::Checked
                       : state == CheckState::indeterminate ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
    return;
  }
  // An icon button looks checked for both checked and indeterminate; icon_state remembers which of
  // them it was, for control_check to return.
  if (control->type == ControlType::icon_button) control->icon_state = state;
  control->button->setChecked(state != CheckState::unchecked);
}

CheckState control_check(const Control* control) {
  if (!alive(control) || !control->button) return CheckState::unchecked;
  if (auto* box = qobject_cast<QCheckBox*>(control->button)) {
    switch (box->checkState()) {
      case Qt::Checked:
        return CheckState::checked;
      case Qt::PartiallyChecked:
        return CheckState::indeterminate;
      case Qt::Unchecked:
        break;
    }
    return CheckState::unchecked;
  }
  if (control->type == ControlType::icon_button) return control->icon_state;
  return control->button->isChecked() ? CheckState::checked : CheckState::unchecked;
}

void control_list_add(Control* control, const char* utf8, int32_t length) {
  if (!alive_to_change(control)) return;
  if (QListWidget* list = list_of(control)) list->addItem(qstring(utf8, length));
  if (QComboBox* combo = control->combo) {
    // A new row is not chosen by being added, and leaves the edit as it is.
    const int row = combo->currentIndex();
    const QString edit = combo->currentText();
    combo->addItem(qstring(utf8, length));
    // Qt makes the first row added to an empty combo box current and copies its text into the
    // edit. With "ab" typed and no row chosen, the row goes back to -1, which empties the edit,
    // and then "ab" is put back, so the order of these two steps matters.
    if (row < 0) {
      combo->setCurrentIndex(-1);
      if (combo->lineEdit()) combo->lineEdit()->setText(edit);
    }
  }
}

void control_list_clear(Control* control) {
  if (!alive_to_change(control)) return;
  if (QListWidget* list = list_of(control)) list->clear();
  if (control->line) control->line->clear();
  if (control->combo) control->combo->clear();
}

int32_t control_list_count(const Control* control) {
  if (!alive(control)) return 0;
  if (QListWidget* list = list_of(control)) return list->count();
  if (control->combo) return control->combo->count();
  return 0;
}

// Returns the first row that starts with the text, whatever the case, or -1. An empty text matches
// row 0 if there is one.
int32_t control_list_find_prefix(const Control* control, const char* utf8, int32_t length) {
  const QString prefix = qstring(utf8, length);
  // This is 0 for a control that is gone or has no rows, so the loop below runs only when there is
  // a list or a combo box to read.
  const int32_t count = control_list_count(control);
  for (int32_t row = 0; row < count; ++row) {
    const QString text =
        list_of(control) ? list_of(control)->item(row)->text() : control->combo->itemText(row);
    if (text.startsWith(prefix, Qt::CaseInsensitive)) return row;
  }
  return -1;
}

int32_t control_list_row(const Control* control) {
  if (!alive(control)) return -1;
  if (QListWidget* list = list_of(control)) {
    QListWidgetItem* item = list->currentItem();
    // Qt keeps the current row and the selection apart, so a row can be current without being
    // selected; such a row does not count as chosen.
    return item && item->isSelected() ? list->currentRow() : -1;
  }
  if (control->combo) return control->combo->currentIndex();
  return -1;
}

void control_list_select(Control* control, int32_t row) {
  if (!alive_to_change(control)) return;
  // A row outside the list means no choice: in a list of 3 rows, both 3 and -1 clear it.
  const bool present = row >= 0 && row < control_list_count(control);
  if (QListWidget* list = list_of(control)) {
    if (present) {
      list->setCurrentRow(row);
    } else {
      // Both are cleared, as the current row and the selection are separate in Qt and a current
      // row left behind could keep choosing it again from raising a notice.
      list->clearSelection();
      list->setCurrentRow(-1);
    }
  }
  if (control->combo) control->combo->setCurrentIndex(present ? row : -1);
}

// With a selection this is its start, wherever the caret blinks: characters 1 to 3 selected give
// 1, though the caret may stand at 4.
int32_t control_caret(const Control* control) {
  if (!alive(control)) return 0;
  if (control->line)
    return control->line->hasSelectedText() ? control->line->selectionStart()
                                            : control->line->cursorPosition();
  if (is_text_edit(control)) return cursor_of(control).selectionStart();
  return 0;
}

// Drops the selection, then moves the caret; a negative position only drops the selection.
void control_set_caret(Control* control, int32_t position) {
  if (!alive_to_change(control)) return;
  if (control->line) {
    control->line->deselect();
    if (position >= 0) control->line->setCursorPosition(position);
  } else if (is_text_edit(control)) {
    QTextCursor cursor = cursor_of(control);
    cursor.clearSelection();
    if (position >= 0)
      cursor.setPosition(std::min(position, document_of(control)->characterCount() - 1));
    set_cursor(control, cursor);
  }
}

// The line, counted from 0, in which the selection starts, or the caret's line without one. Lines
// are paragraphs of the document, so a long paragraph wrapped over three rows on screen counts as
// one.
int32_t control_caret_line(const Control* control) {
  if (!alive(control) || !is_text_edit(control)) return 0;
  QTextCursor cursor = cursor_of(control);
  // Moves only the local copy of the cursor; the caret on screen stays put.
  cursor.setPosition(cursor.selectionStart());
  return cursor.blockNumber();
}

void control_set_caret_line(Control* control, int32_t line) {
  if (!alive_to_change(control) || !is_text_edit(control)) return;
  QTextCursor cursor = cursor_of(control);
  // -1 is the line the caret is in; a line that is not there leaves the
  // caret where it is.
  const QTextBlock block =
      line == -1 ? cursor.block() : document_of(control)->findBlockByNumber(line);
  // The selection is dropped even if the line is not there.
  cursor.clearSelection();
  if (block.isValid()) cursor.setPosition(block.position());
  set_cursor(control, cursor);
}

// Selects length characters from position on and leaves the caret at the end. In text edits both
// ends are held within the text: position 8 and length 5 in a text of 10 characters select from 8
// to 10.
void control_select(Control* control, int32_t position, int32_t length) {
  if (!alive_to_change(control)) return;
  if (control->line) {
    control->line->setSelection(position, length);
  } else if (is_text_edit(control)) {
    const int32_t last = document_of(control)->characterCount() - 1;
    QTextCursor cursor = cursor_of(control);
    cursor.setPosition(std::clamp(position, 0, last));
    // KeepAnchor leaves the anchor at the start set above, so this move stretches the selection
    // instead of just moving the caret.
    cursor.setPosition(std::clamp(position + length, 0, last), QTextCursor::KeepAnchor);
    set_cursor(control, cursor);
  }
}

// Returns the position of the first match from the given one on, or -1, and does not move the
// caret or the selection. An empty search text gives -1 at once; without that check a line edit
// would report it as found at the starting position.
int32_t control_find(const Control* control, const char* utf8, int32_t length, int32_t from,
                     bool match_case, bool whole_word) {
  if (!alive(control) || length <= 0) return -1;
  const QString what = qstring(utf8, length);
  if (QTextDocument* document = document_of(control)) {
    QTextDocument::FindFlags flags;
    if (match_case) flags |= QTextDocument::FindCaseSensitively;
    if (whole_word) flags |= QTextDocument::FindWholeWords;
    const QTextCursor found = document->find(what, std::max(from, 0), flags);
    return found.isNull() ? -1 : found.selectionStart();
  }
  if (control->line)
    return static_cast<int32_t>(control->line->text().indexOf(
        what, std::max(from, 0), match_case ? Qt::CaseSensitive : Qt::CaseInsensitive));
  return -1;
}

void control_set_value(Control* control, int32_t value) {
  if (!alive_to_change(control)) return;
  if (control->progress) control->progress->setValue(std::clamp(value, 0, 100));
  // A value that differs from the old one raises a scrolled notice, just as when the user moves
  // the slider.
  if (control->slider) control->slider->setValue(std::clamp(value, 0, 100));
}

int32_t control_value(const Control* control) {
  if (!alive(control)) return 0;
  if (control->progress) return control->progress->value();
  if (control->slider) return control->slider->value();
  return 0;
}

// A line edit is no QFrame and can only have its frame on or off, so it is handled first. Labels,
// lists and text edits are QFrames and take the four styles; buttons, combo boxes and other
// widgets that are not ignore the call.
void control_set_edge(Control* control, ControlEdge edge) {
  if (!alive_to_change(control)) return;
  if (control->line) {
    control->line->setFrame(edge != ControlEdge::none);
    return;
  }
  auto* frame = qobject_cast<QFrame*>(control->widget.data());
  if (!frame) return;
  switch (edge) {
    case ControlEdge::none:
      frame->setFrameStyle(QFrame::NoFrame);
      break;
    case ControlEdge::sunken:
      frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      break;
    case ControlEdge::raised:
      frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
      frame->setLineWidth(2);
      break;
    case ControlEdge::thin:
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      frame->setLineWidth(1);
      break;
  }
}

// The colours are references as colour_of reads them. Each is compared with what Qt gives this
// kind of widget by default, to tell a colour of the control's own from the usual one.
void control_set_colours(Control* control, uint32_t text, uint32_t background) {
  if (!alive_to_change(control)) return;
  QWidget* widget = control->widget;
  const QPalette normal = QApplication::palette(widget);
  const QPalette::ColorRole text_part = text_role(control);
  const QPalette::ColorRole back_part = background_role(control);
  const bool own_text = reference_of(normal.color(text_part)) != text;
  const bool own_back = reference_of(normal.color(back_part)) != background;
  if (!own_text && !own_back) {
    // An empty palette removes the control's own colours, so that it takes those of its parent and
    // the application again, including later changes of theme.
    widget->setPalette(QPalette());
    widget->setAutoFillBackground(false);
    return;
  }
  QPalette palette = normal;
  palette.setColor(text_part, colour_of(text));
  palette.setColor(back_part, colour_of(background));
  widget->setPalette(palette);
  // Labels and boxes are transparent over their window unless they have a
  // background of their own.
  widget->setAutoFillBackground(own_back && back_part == QPalette::Window);
}

void control_set_font(Control* control, const Font* font) {
  if (!alive_to_change(control)) return;
  // Without a font, a default QFont returns the control to the font it inherits.
  control->widget->setFont(font ? font_qfont(font) : QFont());
}

// Takes rows of width pixels without gaps, 4 bytes each, alpha in the top byte. Null pixels or a
// size of 0 or less remove the picture. Controls other than picture boxes, icon buttons and icon
// boxes ignore the call.
void control_set_image(Control* control, const uint32_t* pixels, int32_t width, int32_t height) {
  if (!alive_to_change(control)) return;
  QImage image;
  if (pixels && width > 0 && height > 0)
    image = QImage(reinterpret_cast<const uchar*>(pixels), width, height, width * 4,
                   QImage::Format_ARGB32)
                .copy();
  if (control->picture) {
    control->picture->image = image;
    control->picture->update();
  } else if (control->type == ControlType::icon_button) {
    control->button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
  } else if (control->type == ControlType::icon_box) {
    control->label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
  }
}

// Replaces the whole text with the runs in order. A run sets only the properties it has, so the
// others keep the control's defaults. Other controls than rich edits ignore the call.
void control_set_rich_text(Control* control, const RichDocument& document) {
  if (!alive_to_change(control) || !control->rich) return;
  QTextEdit* edit = control->rich;
  edit->clear();
  QTextCursor cursor(edit->document());
  // Groups the insertions into one edit, so that the document is laid out once at the end and not
  // after each piece.
  cursor.beginEditBlock();
  for (int32_t r = 0; r < document.count; ++r) {
    const RichRun& run = document.runs[r];
    QTextCharFormat format;
    if (run.format.bold) format.setFontWeight(QFont::Bold);
    if (run.format.italic) format.setFontItalic(true);
    if (run.format.underline) format.setFontUnderline(true);
    if (run.format.strikeout) format.setFontStrikeOut(true);
    if (run.format.face_length > 0)
      format.setFontFamilies({QString::fromUtf16(run.format.face, run.format.face_length)});
    // Sizes come in half points: 21 gives 10.5 points, and control_rich_text turns that back into
    // 21.
    if (run.format.half_points > 0) format.setFontPointSize(run.format.half_points / 2.0);
    if (run.format.has_colour) format.setForeground(colour_of(run.format.colour));
    int32_t start = 0;
    // Goes one step past the end so that the last piece is inserted too. For "ab\ncd", i = 2
    // inserts "ab" and a paragraph break and start becomes 3; i = 5 inserts "cd" with no break
    // after it.
    for (int32_t i = 0; i <= run.length; ++i) {
      if (i < run.length && run.text[i] != u'\n') continue;
      if (i > start) cursor.insertText(QString::fromUtf16(run.text + start, i - start), format);
      if (i < run.length) cursor.insertBlock(QTextBlockFormat(), format);
      start = i + 1;
    }
  }
  cursor.endEditBlock();
  edit->moveCursor(QTextCursor::Start);
}

// Hands out the text as runs of one format each, with a run of "\n" between paragraphs, so "ab"
// and "cd" on two lines arrive as "ab", "\n", "cd". The text and face pointers refer to strings
// that go away, so take must copy what it keeps.
void control_rich_text(const Control* control, RichRunTaker take, void* context) {
  if (!alive(control) || !control->rich) return;
  QTextDocument* document = control->rich->document();
  RichRun last;
  QString last_face;
  bool first_block = true;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (!first_block) {
      // The paragraph break keeps the format of the text before it.
      static const char16_t kBreak = u'\n';
      last.text = &kBreak;
      last.length = 1;
      // The face string of the last run was local to the loop below and is gone; last_face still
      // holds the same name.
      last.format.face = reinterpret_cast<const char16_t*>(last_face.utf16());
      take(last, context);
    }
    first_block = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      RichRun run;
      run.format.bold = format.fontWeight() >= QFont::Bold;
      run.format.italic = format.fontItalic();
      run.format.underline = format.fontUnderline();
      run.format.strikeout = format.fontStrikeOut();
      QString face;
      // Face, size and colour are passed on only where the text itself sets them, so that the
      // control's defaults do not come back as formatting of the text.
      if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty()) face = families.first();
      }
      run.format.face = reinterpret_cast<const char16_t*>(face.utf16());
      run.format.face_length = static_cast<int32_t>(face.size());
      if (format.hasProperty(QTextFormat::FontPointSize))
        run.format.half_points = static_cast<int32_t>(std::lround(format.fontPointSize() * 2));
      if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        run.format.has_colour = true;
        run.format.colour = reference_of(format.foreground().color());
      }
      const QString text = fragment.text();
      run.text = reinterpret_cast<const char16_t*>(text.utf16());
      run.length = static_cast<int32_t>(text.size());
      take(run, context);
      last = run;
      // The string must be kept together with last, whose face pointer alone does not keep the
      // name alive.
      last_face = face;
    }
  }
}

// ---- What a user does ----

void control_user_click(Control* control) {
  if (!alive_to_change(control) || !control->widget->isEnabled()) return;
  QWidget* target = control->widget;
  const QPointF centre(target->width() / 2.0, target->height() / 2.0);
  const QPointF global = target->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  // The press may have led the program to close the window; widget is then null and there is
  // nothing left to release.
  if (control->widget) QApplication::sendEvent(control->widget, &release);
}

// Types the text key by key into the control's edit, so the usual handling applies: typing
// replaces a selection, and a read-only edit stays as it is. Controls without an edit, or
// disabled, ignore it.
void control_user_type(Control* control, const char* utf8, int32_t length) {
  if (!alive_to_change(control) || !control->widget->isEnabled()) return;
  QWidget* target = control->line    ? static_cast<QWidget*>(control->line)
                    : control->plain ? static_cast<QWidget*>(control->plain)
                    : control->rich  ? static_cast<QWidget*>(control->rich)
                                     : nullptr;
  if (!target) return;
  control->widget->setFocus(Qt::OtherFocusReason);
  const QString text = qstring(utf8, length);
  for (QChar c : text) {
    int key = 0;
    QString typed(c);
    // Backspace, Return and Tab need their key codes, as Qt acts on the key; other characters go
    // in by their text alone, with key 0. Both "\r" and "\n" press Return, so "\r\n" presses it
    // twice.
    if (c == u'\b') {
      key = Qt::Key_Backspace;
      typed.clear();
    } else if (c == u'\r' || c == u'\n') {
      key = Qt::Key_Return;
      typed = QStringLiteral("\r");
    } else if (c == u'\t') {
      key = Qt::Key_Tab;
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    // A notice raised by the key may have led to the window being closed, and target would then
    // point at a deleted widget.
    if (!alive(control)) return;
  }
}

// For a slider the number is a value, held to 0 to 100, so 150 gives 100; for lists and combo
// boxes it is a row, and one that is not there clears the choice. Notices come from the widgets'
// own signals, so choosing what is already chosen raises none.
void control_user_choose(Control* control, int32_t row_or_value) {
  if (!alive_to_change(control) || !control->widget->isEnabled()) return;
  if (control->slider) {
    control->slider->setValue(std::clamp(row_or_value, 0, 100));
    return;
  }
  control_list_select(control, row_or_value);
}

}  // namespace platform
