/*
 * Functions with fixed results, easy to check: a number, a struct, a string.
 */
#include "probe.h"

namespace platform {

int32_t probe_absent_number(int32_t x) { return x + 1; }
ProbePair probe_absent_pair() { return {1, 2, 3}; }
const char* probe_absent_name() { return "absent"; }

}  // namespace platform
