#include "platform/event_loop.h"

#include <chrono>
#include <thread>

#include "platform/application.h"
#include "platform/event_queue.h"

namespace platform {

using namespace event_loop_state;

namespace {

// What the next dispatch in virtual time must deliver. There a loop that
// computes finds a timer message at each of its periodic checks, every 50
// iterations, and even a look into empty queues would cost a good part of
// those iterations; so a check dispatches only what the run-time has caused.
// Events that the run-time posts, or has Qt post (close requests, deferred
// deletions, repaints, layouts), need a send of the posted events; a change
// of a window has the window system queue events of its own, which only a
// full pass delivers. Events delivered may post more, so after a dispatch
// that delivered any, the next one sends the posted events again. With
// nothing of that, events_dispatch returns inline.
enum class Drain : uint8_t { nothing, posted, all };

// Takes what the next dispatch must do.
Drain take_drain() {
  const Pending pending = g_pending;
  g_pending = Pending{};
  if (pending.window_changed) return Drain::all;
  return pending.posted ? Drain::posted : Drain::nothing;
}

void note_delivered(bool delivered) {
  if (delivered) g_pending.posted = true;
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
  if (application_started()) event_queue_stop_wake();
}

bool timer_running() { return g_timer.running; }

namespace event_loop_state {

bool timer_take_real() {
  if (!timer_due()) return false;
  // Keep the period's pace after a slightly late take, but never let missed
  // periods turn into a burst of messages.
  Clock::time_point now = Clock::now();
  g_timer.next_due += g_timer.period;
  if (g_timer.next_due <= now) g_timer.next_due = now + g_timer.period;
  return true;
}

void events_dispatch_queued() {
  if (!application_started()) return;
  if (!g_timer.virtual_time) {
    event_queue_dispatch();
    return;
  }
  switch (take_drain()) {
    case Drain::nothing:
      return;
    case Drain::posted:
      note_delivered(event_queue_send_posted());
      return;
    case Drain::all:
      note_delivered(event_queue_dispatch());
      return;
  }
}

}  // namespace event_loop_state

void events_posted() { g_pending.posted = true; }

void events_window_changed() { g_pending.window_changed = true; }

void events_wait_for_timer() {
  if (!g_timer.running) return;
  if (g_timer.virtual_time) {
    // A wait delivers everything, also what the run-time did not cause.
    take_drain();
    if (application_started()) note_delivered(event_queue_dispatch());
    return;
  }
  while (!g_quit_posted && !timer_due()) {
    if (!application_started()) {
      std::this_thread::sleep_until(g_timer.next_due);
      continue;
    }
    auto remaining = std::chrono::ceil<std::chrono::milliseconds>(g_timer.next_due - Clock::now());
    event_queue_wait(remaining.count());
  }
  if (application_started()) event_queue_stop_wake();
}

}  // namespace platform
