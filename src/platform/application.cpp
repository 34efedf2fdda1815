#include "platform/application.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The platforms to try in order. Without a display, and in headless runs,
// only the offscreen one; with one, the display's own and then offscreen, so
// that a display that cannot be reached (a stale DISPLAY over ssh) leaves
// console programs running instead of aborting. A platform the user chose
// is kept.
const char* platform_choice(bool headless) {
  bool x11 = environment("DISPLAY"), wayland = environment("WAYLAND_DISPLAY");
  if (headless || (!x11 && !wayland)) return "offscreen";
  if (environment("QT_QPA_PLATFORM")) return nullptr;
  return wayland ? "wayland;xcb;offscreen" : "xcb;offscreen";
}

}  // namespace

void application_start(int& argc, char** argv, bool headless) {
  if (g_application) return;
  const char* choice = platform_choice(headless);
  if (choice) setenv("QT_QPA_PLATFORM", choice, 1);
  qInstallMessageHandler(report_qt_message);
  g_application = new QApplication(argc, argv);
  if (choice && std::strcmp(choice, "offscreen") != 0 &&
      QGuiApplication::platformName() == QLatin1String("offscreen"))
    std::fprintf(stderr, "vorlin: cannot connect to the display; running without it\n");
}

bool application_started() { return g_application != nullptr; }

}  // namespace platform
