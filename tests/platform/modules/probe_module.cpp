/*
 * Probe functions whose results reveal a lost or swapped argument, and a global object whose
 * constructor alters the calling thread's floating-point modes as the library is loaded.
 */
#include <cstdarg>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "probe.h"

namespace {

// A library whose initialiser changes the floating-point modes: the x87
// precision to 24 bits and SSE rounding towards zero.
struct ChangesModes {
  ChangesModes() {
    uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    // Clearing both precision-control bits selects the 24-bit significand; the other control bits
    // stay as read.
    control = static_cast<uint16_t>(control & ~0x0300);
    __asm__ volatile("fldcw %0" : : "m"(control));
    uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    // Both rounding-control bits set means towards zero.
    mxcsr |= 0x6000;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
  }
} g_changes_modes;

}  // namespace

namespace platform {

long double probe_long_double(long double x, int32_t times) { return x * times; }

double probe_doubles(double a, double b, double c, double d, double e, double f, double g,
                     double h) {
  // Weights by position make a swap of unequal arguments show: 1 to 8 in order give 204.
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}

int64_t probe_integers(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g,
                       int64_t h) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}

ProbeRecord probe_record(ProbeRecord record, int32_t add) {
  return {record.first + add, record.second * 2, record.third - add};
}

double probe_variadic(int32_t count, ...) {
  va_list arguments;
  va_start(arguments, count);
  double sum = 0;
  // Each argument becomes a decimal digit, so 1, 2, 3 give 123 and order counts.
  for (int32_t i = 0; i < count; ++i) sum = sum * 10 + va_arg(arguments, double);
  va_end(arguments);
  return sum;
}

void probe_throw(int32_t code) { throw std::runtime_error("probe " + std::to_string(code)); }

}  // namespace platform
