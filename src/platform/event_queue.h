// The window system's event queue as the event loop (event_loop.cpp) drives
// it: the loop's part that needs Qt, in the Qt module. Called only once the
// application exists, so that runs without one never open the module.
#pragma once

#include <cstdint>

namespace platform {

// Dispatches every event that is queued; never blocks. True when it
// delivered any.
bool event_queue_dispatch();

// Delivers only the events that are posted; true when it delivered any.
bool event_queue_send_posted();

// Blocks until some event arrives, at the latest after `ms` milliseconds
// (a wake-up of its own), and dispatches what has come.
void event_queue_wait(int64_t ms);

// Cancels the wake-up of a wait.
void event_queue_stop_wake();

}  // namespace platform
