/*
 * Computes process-wide numeric state: a seed mixed from local clock fields, a factorial table
 * built as a running product, and the floating-point control settings.
 */
#include "core/process_constants.h"

#include <cfenv>
#include <ctime>

namespace core {

uint32_t g_random_seed = 0;
double g_factorials[kFactorialCount];

uint32_t random_seed(int32_t day, int32_t minute, int32_t second, int32_t milliseconds) {
  uint32_t time = static_cast<uint32_t>(minute) * 2567u + static_cast<uint32_t>(second) * 137u +
                  static_cast<uint32_t>(milliseconds);
  // Unsigned arithmetic wraps where int32_t would overflow: day 1 with 1 millisecond gives 486875
  // - 1331825386, kept as 2963628785.
  return time * 486875u - static_cast<uint32_t>(day) * 1331825386u;
}

uint32_t random_seed_now() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  return random_seed(local.tm_mday, local.tm_min, local.tm_sec,
                     static_cast<int32_t>(now.tv_nsec / 1000000));
}

void build_factorials() {
  g_factorials[0] = 1.0;
  g_factorials[1] = 1.0;
  // Each product is rounded to double before the next step multiplies it, and the last one, at
  // 171, overflows to infinity.
  for (int i = 2; i < kFactorialCount; ++i)
    g_factorials[i] = static_cast<double>(static_cast<long double>(i) * g_factorials[i - 1]);
}

#if defined(__x86_64__) || defined(__i386__)
uint16_t x87_control_word() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void set_x87_control_word(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }
#endif

void set_floating_point_mode() {
#if defined(__x86_64__) || defined(__i386__)
  constexpr uint16_t kPrecisionMask = 0x0300, kPrecision64 = 0x0300, kRoundingMask = 0x0C00;
  uint16_t word = x87_control_word();
  // Both fields are cleared first, which leaves rounding at 0 (nearest): 0x027F becomes 0x037F.
  set_x87_control_word(
      static_cast<uint16_t>((word & ~(kPrecisionMask | kRoundingMask)) | kPrecision64));
#endif
  std::fesetround(FE_TONEAREST);
}

}  // namespace core
