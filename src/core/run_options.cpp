#include "core/run_options.h"

namespace core {

RunOptions g_run_options;

}  // namespace core
