// The functions of the test modules (probe_module.cpp, absent_module.cpp),
// which test_platform reaches through generated stubs as vorlin reaches its
// modules (module_loader_test.cpp): every kind of argument and result that
// the calling convention passes in its own way.
#pragma once

#include <cstdint>

namespace platform {

struct ProbeRecord {  // passed and returned in memory
  int64_t first;
  int64_t second;
  int64_t third;
};

struct ProbePair {  // returned in two registers
  int32_t left;
  int32_t right;
  int64_t rest;
};

// vorlin-probe.so
long double probe_long_double(long double x, int32_t times);
double probe_doubles(double a, double b, double c, double d, double e, double f, double g,
                     double h);
int64_t probe_integers(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g,
                       int64_t h);
ProbeRecord probe_record(ProbeRecord record, int32_t add);
double probe_variadic(int32_t count, ...);
void probe_throw(int32_t code);

// vorlin-absent.so, which the tests keep out of the search path.
int32_t probe_absent_number(int32_t x);
ProbePair probe_absent_pair();
const char* probe_absent_name();

}  // namespace platform
