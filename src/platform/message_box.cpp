#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "platform/application.h"

namespace platform {
namespace {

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

void error_box(const char* title, const char* message) {
  if (!can_show_window()) {
    std::fprintf(stderr, "%s: %s\n", title, message);
    std::fflush(stderr);
    return;
  }
  application_start("vorlin", false);
  QMessageBox::critical(nullptr, QString::fromUtf8(title), QString::fromUtf8(message));
}

}  // namespace platform
