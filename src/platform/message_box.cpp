#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/application.h"
#include "values/code_page.h"

namespace platform {
namespace {

// Interface texts are short; longer ones are cut.
constexpr int32_t kMaxBytes = 1024;
// A byte of a single-byte page becomes at most 3 bytes of UTF-8.
constexpr int32_t kMaxUtf8 = 3 * kMaxBytes + 1;

struct Utf8 {
  char text[kMaxUtf8];
};

// The text in UTF-8; when the page cannot be converted the bytes pass
// unchanged, which is right for the ASCII texts that matter most.
Utf8 to_utf8(const char* text, int32_t code_page) {
  Utf8 out;
  const auto n = static_cast<int32_t>(std::min<std::size_t>(std::strlen(text), kMaxBytes));
  int32_t written = code_page_to_utf8(code_page, text, n, out.text, kMaxUtf8 - 1);
  if (written <= 0 && n > 0) {
    std::memcpy(out.text, text, static_cast<std::size_t>(n));
    written = n;
  }
  out.text[written] = '\0';
  return out;
}

bool headless_platform(const QString& name) {
  return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

// A box nobody can see would wait for ever.
bool can_show_window() {
  if (QCoreApplication* app = QCoreApplication::instance())
    return qobject_cast<QApplication*>(app) && !headless_platform(QGuiApplication::platformName());
  const char* forced = std::getenv("QT_QPA_PLATFORM");
  if (forced && headless_platform(QString::fromLatin1(forced))) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

void error_box(const char* title, const char* message, int32_t code_page) {
  const Utf8 caption = to_utf8(title, code_page);
  const Utf8 text = to_utf8(message, code_page);
  if (!can_show_window()) {
    std::fprintf(stderr, "%s: %s\n", caption.text, text.text);
    std::fflush(stderr);
    return;
  }
  if (!application_started()) {
    static int argc = 1;
    static char name[] = "vorlin";
    static char* argv[] = {name, nullptr};
    application_start(argc, argv, false);
  }
  QMessageBox::critical(nullptr, QString::fromUtf8(caption.text), QString::fromUtf8(text.text));
}

}  // namespace platform
