#include "platform/application.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Never destroyed: the process ends without tearing the application down, and
// a destructor run among the exit handlers would come after Qt's own global
// objects are gone.
QApplication* g_application = nullptr;

// The run-time keeps no log, and standard error belongs to the program in
// console mode: Qt's notes and warnings are dropped, its errors still shown.
void report_qt_message(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtCriticalMsg && type != QtFatalMsg) return;
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

bool display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

void application_start(int& argc, char** argv, bool headless) {
  if (g_application) return;
  // Qt's default platform aborts the process without a display; choose the
  // offscreen one before the application object exists.
  if (headless || !display_available()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(report_qt_message);
  g_application = new QApplication(argc, argv);
}

bool application_started() { return g_application != nullptr; }

}  // namespace platform
