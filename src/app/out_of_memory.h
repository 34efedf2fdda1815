// The run-time's answer to exhausted memory, which start-up installs as the
// allocator's failure handler: the out-of-memory box in the current
// language, then the end of the process with core::kExitOutOfMemory.
#pragma once

#include <cstdint>

namespace app {

// Shows the current language's out-of-memory title and message and ends the
// process through shutdown. Building the message may run out of memory
// again; that second failure skips the box.
[[noreturn]] void out_of_memory_exit();

// The error box for texts in a code page: each is cut at 1,024 bytes and
// converted to UTF-8; a text the page cannot convert is shown byte for byte,
// which is right for the ASCII texts that matter most. Allocates nothing
// through the run-time's allocator.
void error_box_in_code_page(const char* title, const char* message, int32_t code_page);

}  // namespace app
