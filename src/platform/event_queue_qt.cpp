#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

#include "platform/event_queue.h"

namespace platform {
namespace {

// Counts the events delivered in the application, so that a dispatch can
// tell whether it delivered any. Installed with the first dispatch.
struct DeliveryCounter : QObject {
  uint64_t delivered = 0;
  bool eventFilter(QObject*, QEvent*) override {
    ++delivered;
    return false;
  }
};

DeliveryCounter& delivery_counter() {
  static DeliveryCounter* counter = [] {
    auto* c = new DeliveryCounter;
    QCoreApplication::instance()->installEventFilter(c);
    return c;
  }();
  return *counter;
}

// Wakes a blocking event wait when the next timer message becomes due. The
// schedule itself is kept by the event loop and not in Qt's timers, so that
// a busy loop can see a due message without letting Qt dispatch anything.
// Like the application, it lives until the process ends.
QTimer& wake_timer() {
  static QTimer* timer = [] {
    auto* t = new QTimer;
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    return t;
  }();
  return *timer;
}

}  // namespace

bool event_queue_dispatch() {
  const uint64_t before = delivery_counter().delivered;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return delivery_counter().delivered != before;
}

bool event_queue_send_posted() {
  const uint64_t before = delivery_counter().delivered;
  QCoreApplication::sendPostedEvents();
  return delivery_counter().delivered != before;
}

void event_queue_wait(int64_t ms) {
  wake_timer().start(std::chrono::milliseconds(ms > 0 ? ms : 0));
  // Blocks until some event arrives, at the latest the wake-up, and
  // dispatches it; other events are handled while the wait goes on.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void event_queue_stop_wake() { wake_timer().stop(); }

}  // namespace platform
