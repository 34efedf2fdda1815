#include "platform/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/application.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct WindowTimer {
  bool running = false;
  bool virtual_time = false;
  Clock::duration period{};
  Clock::time_point next_due{};
};

WindowTimer g_timer;
bool g_quit_posted = false;

// In virtual time a loop that computes finds a timer message at each of its
// periodic checks, every 50 iterations, and a full pass over the window
// system's queue would cost about as much as those iterations. Events that
// the run-time posts itself (close requests among them) are delivered at
// every dispatch; the window system's own, which on the offscreen platform
// only follow the run-time's own window changes, at every 32nd, in waits and
// after such a change.
constexpr uint32_t kVirtualFullDispatch = 32;
uint32_t g_virtual_dispatches = 0;
bool g_window_changed = false;

void dispatch_all() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Wakes a blocking event wait when the next timer message becomes due. The
// schedule itself is kept here and not in Qt's timers, so that a busy loop can
// see a due message without letting Qt dispatch anything.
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

void timer_set_virtual(bool on) { g_timer.virtual_time = on; }

bool timer_virtual() { return g_timer.virtual_time; }

void timer_start(int32_t period_ms) {
  g_timer.period = std::chrono::milliseconds(period_ms > 0 ? period_ms : 1);
  g_timer.next_due = Clock::now() + g_timer.period;
  g_timer.running = true;
}

void timer_stop() {
  g_timer.running = false;
  if (application_started()) wake_timer().stop();
}

bool timer_running() { return g_timer.running; }

bool timer_due() {
  if (!g_timer.running) return false;
  return g_timer.virtual_time || Clock::now() >= g_timer.next_due;
}

bool timer_take() {
  if (!timer_due()) return false;
  if (!g_timer.virtual_time) {
    // Keep the period's pace after a slightly late take, but never let missed
    // periods turn into a burst of messages.
    Clock::time_point now = Clock::now();
    g_timer.next_due += g_timer.period;
    if (g_timer.next_due <= now) g_timer.next_due = now + g_timer.period;
  }
  return true;
}

void events_window_changed() { g_window_changed = true; }

void events_dispatch() {
  if (!application_started()) return;
  if (g_timer.virtual_time && ++g_virtual_dispatches % kVirtualFullDispatch != 0 &&
      !g_window_changed) {
    QCoreApplication::sendPostedEvents();
    return;
  }
  g_window_changed = false;
  dispatch_all();
}

void events_wait_for_timer() {
  if (!g_timer.running) return;
  if (g_timer.virtual_time) {
    g_window_changed = false;
    if (application_started()) dispatch_all();
    return;
  }
  while (!g_quit_posted && !timer_due()) {
    if (!application_started()) {
      std::this_thread::sleep_until(g_timer.next_due);
      continue;
    }
    auto remaining = std::chrono::ceil<std::chrono::milliseconds>(g_timer.next_due - Clock::now());
    QTimer& wake = wake_timer();
    wake.start(remaining.count() > 0 ? remaining : std::chrono::milliseconds(0));
    // Blocks until some event arrives, at the latest the wake-up, and
    // dispatches it; other events are handled while the wait goes on.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (application_started()) wake_timer().stop();
}

void quit_post() { g_quit_posted = true; }

bool quit_take() {
  bool posted = g_quit_posted;
  g_quit_posted = false;
  return posted;
}

}  // namespace platform
