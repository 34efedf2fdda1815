// The windowing application of the run-time. Qt needs one application object
// before any window exists; without a display the offscreen platform is used,
// so console programs and tests run over ssh and in CI.
#pragma once

namespace platform {

// Creates the application object once, with the name as its only argument:
// Qt reads options of its own from the arguments, and a program's arguments
// are none of its business. `headless` forces the offscreen platform;
// otherwise it is chosen when neither DISPLAY nor WAYLAND_DISPLAY is set.
void application_start(const char* name, bool headless);

// The application of the run-time, named "vorlin". The run-time calls it
// before its first window, font, cursor or dialog, so that a run that needs
// none never starts one.
void application_require(bool headless);

// True once application_start has made the application.
bool application_started();

// Told by application_start once the application exists.
void application_set_started();

}  // namespace platform
