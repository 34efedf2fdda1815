// The floor of a windowed start-up: a minimal Qt Widgets program that shows
// one window, paints it once and ends (bench/run's start-up rows). It does
// the least that a run-time's window must: its content is painted (without
// the paint, the program would end before Qt's backing store is even
// touched), and it ends as the run-time does, with _exit, since tearing the
// window and the application down (about 6 ms of unloading plugins and
// freeing) is work the run-time does not do.
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class PaintedOnce : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(0, 128, 0));
    QApplication::quit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  PaintedOnce window;
  window.resize(640, 480);
  window.show();
  _exit(application.exec());
}
