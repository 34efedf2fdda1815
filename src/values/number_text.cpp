#include "values/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "values/language.h"

namespace values {

namespace {

// Powers of ten by binary exponent, 10^256 down to 10^1, with their
// reciprocals: the steps of scaling a number and of applying an exponent.
struct Power {
  long double value;
  long double reciprocal;
  int32_t exponent;
};

constexpr Power kPowers[] = {
    {1e256L, 1e-256L, 256}, {1e128L, 1e-128L, 128}, {1e64L, 1e-64L, 64},
    {1e32L, 1e-32L, 32},    {1e16L, 1e-16L, 16},    {1e8L, 1e-8L, 8},
    {1e4L, 1e-4L, 4},       {1e2L, 1e-2L, 2},       {1e1L, 1e-1L, 1},
};

// Scales v >= 1 into [1, 10), adding the powers taken to e.
long double scale_down(long double v, int32_t& e) {
  for (const Power& p : kPowers) {
    if (v >= p.value) {
      v *= p.reciprocal;
      e += p.exponent;
    }
  }
  return v;
}

// Scales 0 < v < 1 into [1, 10): each step tests against 10^-k and multiplies
// by 10^(k+1), so that a value just below a power still ends at or above 1.
struct UpStep {
  long double limit;
  long double factor;
  int32_t exponent;
};

constexpr UpStep kUpSteps[] = {
    {1e-256L, 1e257L, 257}, {1e-128L, 1e129L, 129}, {1e-64L, 1e65L, 65}, {1e-32L, 1e33L, 33},
    {1e-16L, 1e17L, 17},    {1e-8L, 1e9L, 9},       {1e-4L, 1e5L, 5},    {1e-2L, 1e3L, 3},
    {1e-1L, 1e2L, 2},       {1.0L, 10.0L, 1},
};

long double scale_up(long double v, int32_t& e) {
  for (const UpStep& step : kUpSteps) {
    if (v < step.limit) {
      v *= step.factor;
      e -= step.exponent;
    }
  }
  return v;
}

// The 15 significant digits of m (1 <= m < 10): the integer part of
// m x 10^14 + 0.6, formed as two halves of 8 and 7 digits. A carry into a
// ninth digit raises the exponent.
void significant_digits(long double m, int32_t& e, char (&digits)[15]) {
  long double w = m * 1e7L + 6e-8L;
  if (w >= 1e8L) {
    e += 1;
    w *= 0.1L;
  }
  auto high = static_cast<int64_t>(w);
  auto low = static_cast<int64_t>((w - static_cast<long double>(high)) * 1e7L);
  for (int i = 7; i >= 0; --i, high /= 10) digits[i] = static_cast<char>('0' + high % 10);
  for (int i = 14; i >= 8; --i, low /= 10) digits[i] = static_cast<char>('0' + low % 10);
}

// Writes the number text into out (at most 22 characters); returns the length.
int32_t format_number(double x, char separator, char* out) {
  if (x == std::numeric_limits<double>::infinity()) {
    std::memcpy(out, "1#INF", 5);
    return 5;
  }
  if (x == -std::numeric_limits<double>::infinity()) {
    std::memcpy(out, "-1#INF", 6);
    return 6;
  }
  if (x == 0.0 || std::isnan(x)) {
    out[0] = '0';
    return 1;
  }
  char* p = out;
  if (x < 0) *p++ = '-';
  long double v = std::fabs(static_cast<long double>(x));
  int32_t e = 0;
  v = v >= 1.0L ? scale_down(v, e) : scale_up(v, e);
  char digits[15];
  significant_digits(v, e, digits);
  int32_t n = 15;
  while (n > 1 && digits[n - 1] == '0') --n;

  if (e >= 0 && e <= 14) {
    int32_t whole = e + 1;
    std::memcpy(p, digits, static_cast<size_t>(whole));
    p += whole;
    if (n > whole) {
      *p++ = separator;
      std::memcpy(p, digits + whole, static_cast<size_t>(n - whole));
      p += n - whole;
    }
  } else if (e >= -3 && e <= -1) {
    *p++ = '0';
    *p++ = separator;
    for (int32_t i = 0; i < -e - 1; ++i) *p++ = '0';
    std::memcpy(p, digits, static_cast<size_t>(n));
    p += n;
  } else {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = separator;
      std::memcpy(p, digits + 1, static_cast<size_t>(n - 1));
      p += n - 1;
    }
    *p++ = 'e';
    if (e < 0) *p++ = '-';
    int32_t magnitude = e < 0 ? -e : e;
    if (magnitude >= 100) *p++ = static_cast<char>('0' + magnitude / 100);
    if (magnitude >= 10) *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  }
  return static_cast<int32_t>(p - out);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

int digit_value(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  return d < base ? d : -1;
}

// Digits in base 16 or 2 after "$" or "%" and any blanks.
long double read_based(const char* s, int base) {
  while (is_blank(*s)) ++s;
  long double value = 0;
  for (int d; (d = digit_value(*s, base)) >= 0; ++s) value = value * base + d;
  return value;
}

// The exponent after "E": signs and blanks in any mix, then digits read as a
// 32-bit integer (wrapping as such); its powers are applied in binary steps,
// so anything above 511 acts as 511.
long double apply_exponent(const char*& s, long double value) {
  bool negative = false;
  for (; is_blank(*s) || *s == '+' || *s == '-'; ++s)
    if (*s == '-') negative = !negative;
  uint32_t digits = 0;
  for (; *s >= '0' && *s <= '9'; ++s) digits = digits * 10 + static_cast<uint32_t>(*s - '0');
  auto exponent = static_cast<int32_t>(digits);
  for (const Power& p : kPowers) {
    if (exponent >= p.exponent) {
      value *= negative ? p.reciprocal : p.value;
      exponent -= p.exponent;
    }
  }
  return value;
}

}  // namespace

void number_to_text(Text& target, double x) {
  char buffer[24];
  int32_t n = format_number(x, g_language.decimal_separator, buffer);
  Text fresh = text_from_chars(buffer, n);
  text_release(target);
  target = fresh;
}

long double text_to_number(const char* s) {
  bool negative = false;
  for (; *s == '-' || *s == '+' || is_blank(*s); ++s)
    if (*s == '-') negative = !negative;
  if (*s == '$') return read_based(s + 1, 16);
  if (*s == '%') return read_based(s + 1, 2);

  long double value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + (*s - '0');
  if (*s == '.' || *s == ',') {
    long double divisor = 1;
    for (++s; *s >= '0' && *s <= '9'; ++s) {
      divisor *= 10;
      value += (*s - '0') / divisor;
    }
  }
  while (is_blank(*s)) ++s;
  if (*s == 'E' || *s == 'e') value = apply_exponent(++s, value);
  if (std::strncmp(s, "#INF", 4) == 0 && (value == 0 || value == 1))
    return std::numeric_limits<long double>::infinity();
  return negative ? -value : value;
}

}  // namespace values
