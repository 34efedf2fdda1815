#include "platform/application.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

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

// The platforms to try in order. A platform the user chose is kept, with
// offscreen after it; otherwise headless runs and runs without a display use
// only the offscreen one, and runs with a display the display's own and then
// offscreen, so that a display that cannot be reached (a stale DISPLAY over
// ssh) leaves console programs running instead of aborting. (A headless run
// on a real window system shows what the offscreen one would compute: CI
// compares the two.)
std::string platform_choice(bool headless) {
  if (const char* chosen = environment("QT_QPA_PLATFORM")) {
    std::string list = chosen;
    if (list.find("offscreen") == std::string::npos) list += ";offscreen";
    return list;
  }
  bool x11 = environment("DISPLAY"), wayland = environment("WAYLAND_DISPLAY");
  if (headless || (!x11 && !wayland)) return "offscreen";
  return wayland ? "wayland;xcb;offscreen" : "xcb;offscreen";
}

}  // namespace

void application_start(const char* name, bool headless) {
  if (application_started()) return;
  // The arguments must outlive the application.
  static char stored_name[64];
  static char* argv[] = {stored_name, nullptr};
  static int argc = 1;
  std::snprintf(stored_name, sizeof stored_name, "%s", name);
  const std::string choice = platform_choice(headless);
  setenv("QT_QPA_PLATFORM", choice.c_str(), 1);
  qInstallMessageHandler(report_qt_message);
  // Never destroyed: the process ends without tearing the application down,
  // and a destructor run among the exit handlers would come after Qt's own
  // global objects are gone.
  new QApplication(argc, argv);
  application_set_started();
  if (choice.rfind("offscreen", 0) != 0 &&
      QGuiApplication::platformName() == QLatin1String("offscreen"))
    std::fprintf(stderr, "vorlin: cannot connect to the display; running without it\n");
}

void application_require(bool headless) { application_start("vorlin", headless); }

}  // namespace platform
