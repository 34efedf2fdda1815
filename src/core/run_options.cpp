#include "core/run_options.h"

RunOptions g_run_options;
