#include "platform/application.h"

namespace platform {
namespace {

// Kept in the executable, not in the Qt module, so that the event loop's
// checks at every tick need not open the module before the application
// exists.
bool g_started = false;

}  // namespace

bool application_started() { return g_started; }

void application_set_started() { g_started = true; }

}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)
// Leak reports that are not the run-time's: fontconfig keeps its caches for
// the life of the process, and Qt loads it for the first text it measures.
// The sanitizer asks the executable, before any module is opened.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
