// The floor of a windowed start-up: a minimal Qt Widgets program that shows
// one window and ends once its event loop has run (bench/run's start-up
// rows). It ends as the run-time does, with _exit: tearing the window and
// the application down (about 6 ms of unloading plugins and freeing) is
// work the run-time does not do, and would flatter the comparison.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(640, 480);
  window.show();
  QTimer::singleShot(0, &application, &QApplication::quit);
  _exit(application.exec());
}
