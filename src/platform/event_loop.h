// The window system's event queue and the window timer, as the run loop sees
// them: timer messages, the quit message, and all other events, which go to
// the window procedures when they are dispatched.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// The state behind the calls below. It is here only so that the calls a
// loop makes at every periodic check (timer_due, timer_take, events_dispatch
// with nothing to deliver, quit_take) are inline in virtual time, where each
// check is a tick; nothing outside event_loop.* touches it. The state lives
// in vorlin itself: a module (vorlin-qt ...) that called one of the inline
// calls would get a hidden copy of its own, so modules call only the
// out-of-line ones (events_posted, events_window_changed).
namespace event_loop_state {

using Clock = std::chrono::steady_clock;

struct WindowTimer {
  bool running = false;
  bool virtual_time = false;
  Clock::duration period{};
  Clock::time_point next_due{};
};

// What the next dispatch in virtual time must deliver (see events_dispatch).
struct Pending {
  bool posted = false;
  bool window_changed = false;
};

inline WindowTimer g_timer;
inline Pending g_pending;
inline bool g_quit_posted = false;

bool timer_take_real();
void events_dispatch_queued();

}  // namespace event_loop_state

// Virtual time: while on, the running timer is due at every look and waiting
// never blocks, so the course of a run does not depend on the machine's speed
// or load. Set before the run starts.
void timer_set_virtual(bool on);
bool timer_virtual();

// The window timer. One timer message becomes due per period after the start;
// messages that are not taken do not pile up: at most one is due at a time,
// and after a late take the next one is a full period away.
void timer_start(int32_t period_ms);
void timer_stop();
bool timer_running();

// True when a timer message is due; looks without taking it, at the cost of
// one clock read (none in virtual time).
inline bool timer_due() {
  using namespace event_loop_state;
  if (!g_timer.running) return false;
  return g_timer.virtual_time || Clock::now() >= g_timer.next_due;
}

// Takes the due timer message; false when none is due.
inline bool timer_take() {
  using namespace event_loop_state;
  if (g_timer.running && g_timer.virtual_time) return true;
  return timer_take_real();
}

// Dispatches the window events that are already queued; never blocks. Does
// nothing before the application exists. In real time it is a full pass over
// all queues. In virtual time it delivers only what the run-time caused (see
// the two calls below), and after a dispatch that delivered any event the
// next one sends the posted events again, since delivering may post more;
// with none of that it does nothing, so that loops can check at little cost.
inline void events_dispatch() {
  using namespace event_loop_state;
  if (g_timer.virtual_time && !g_pending.posted && !g_pending.window_changed) return;
  events_dispatch_queued();
}

// Called by the platform layer after it posts an event (a queued close or
// deletion) or has Qt post one (a repaint, a layout): in virtual time the next
// dispatch sends the posted events.
void events_posted();

// Called by the window and control functions after a change of a window or
// control (created, destroyed, shown, hidden, moved, resized, activated, its
// frame): the window system then holds events that only a full pass over its
// queue delivers, so the next dispatch makes one also in virtual time. A
// program that shows and hides its window without waiting would otherwise
// let them pile up.
void events_window_changed();

// Dispatches window events as they come until a timer message is due or the
// quit message has been posted. Returns at once when the timer is stopped.
// In virtual time, where the timer is always due, it is one full pass.
void events_wait_for_timer();

// The quit message: posted by a window procedure (or the tick limit), taken
// once by the message pump.
inline void quit_post() { event_loop_state::g_quit_posted = true; }
inline bool quit_take() {
  const bool posted = event_loop_state::g_quit_posted;
  event_loop_state::g_quit_posted = false;
  return posted;
}

}  // namespace platform
