// Error message boxes without an owner window.
#pragma once

namespace platform {

// Shows an error box with the title as caption and waits until the user
// closes it. Without a display (none available, or the offscreen platform in
// force) the title and the message go to standard error instead, as one line
// "title: message". Both texts are NUL-terminated UTF-8. Allocates nothing
// through the run-time's allocator, so that the out-of-memory message can
// use it.
void error_box(const char* title, const char* message);

// The box itself (the Qt module): starts the application and shows the box;
// false, showing nothing, where the application has no display.
bool error_box_show(const char* title, const char* message);

}  // namespace platform
