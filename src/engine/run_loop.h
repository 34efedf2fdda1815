// The run loop: the window timer, the time tick and the message pump. Time
// passes only when the program lets it: inside every wait, and from loops
// that compute without waiting, at their periodic checks.
#pragma once

#include <cstdint>

namespace run_loop {

// Called once by start-up after the main window exists; prepares the run,
// runs the main function and tears down in order. Returns when the main
// function has returned or stop_quit has unwound everything.
void run();

// One time tick.
void tick();

// Handles window messages. wait false: only those already queued. wait true:
// first a tick and a redraw, then wait for the next timer message and handle
// everything queued.
void pump(bool wait);

// Lets n ticks pass (more while paused).
void wait_ticks(int32_t n);

// True when a timer message is due; loops that compute without waiting call
// pump(false) when it is. In headless runs time is virtual and this is true
// at every check, so results never depend on the machine's speed.
bool timer_due();

}  // namespace run_loop
