// The floor of a windowed start-up: a minimal Qt Widgets program that shows
// one window and ends once its event loop has run (bench/run's start-up
// rows).
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(640, 480);
  window.show();
  QTimer::singleShot(0, &application, &QApplication::quit);
  return application.exec();
}
