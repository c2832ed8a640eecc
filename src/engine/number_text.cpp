/*
 * Converts between number texts and doubles. ParseNumber reads from left to right and stops at the
 * first character that does not fit, so any text gives a number and an empty one gives 0.
 * FormatNumber scales the value to one digit before the point, cuts 15 significant digits and
 * picks a plain or an exponent layout. Both scale by powers of ten in extended precision.
 */
#include "engine/number_text.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/languages.h"

namespace tobik {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The step must be a power of two from 1 to 256, as the search ends only on an exact match; 16
// finds index 4, which holds 1e16.
long double PowerOfTen(int step, bool negative) {
  static const long double kPowers[] = {1e1L, 1e2L, 1e4L, 1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L};
  static const long double kInverse[] = {1e-1L, 1e-2L, 1e-4L, 1e-8L, 1e-16L, 1e-32L, 1e-64L, 1e-128L, 1e-256L};
  int i = 0;
  while ((1 << i) != step) ++i;
  return negative ? kInverse[i] : kPowers[i];
}

// The whole part of y >= 0. A plain conversion changes the x87 control
// word twice, which some processors take very slowly; rounding under the
// current mode and stepping down gives the same.
int64_t WholePart(long double y) {
  int64_t r = std::llrint(y);
  return (long double)r > y ? r - 1 : r;
}

}  // namespace

double ParseNumber(std::string_view s) {
  size_t i = 0, n = s.size();
  // Past the end this gives a zero character, which matches no test below, so the scans need no
  // length check of their own.
  auto at = [&](size_t k) -> char { return k < n ? s[k] : '\0'; };
  bool negative = false;
  for (; i < n; ++i) {
    char c = s[i];
    // Each minus flips the sign, so "--5" is 5.
    if (c == '-') negative = !negative;
    else if (!(IsBlank(c) || c == '+')) break;
  }
  // Hexadecimal after $, binary after %: "$1F" is 1 * 16 + 15 = 31 and "%101" is 5.
  if (at(i) == '$' || at(i) == '%') {
    int base = at(i) == '$' ? 16 : 2;
    ++i;
    while (IsBlank(at(i))) ++i;
    long double value = 0;
    for (;; ++i) {
      char c = at(i);
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      if (d >= base) break;
      value = value * base + d;
    }
    return double(value);
  }
  long double value = 0;
  while (at(i) >= '0' && at(i) <= '9') value = value * 10 + (s[i++] - '0');
  // Point and comma both count as the decimal sign, whatever the language setting.
  if (at(i) == '.' || at(i) == ',') {
    ++i;
    long double divisor = 1;
    while (at(i) >= '0' && at(i) <= '9') {
      divisor *= 10;
      value += (s[i++] - '0') / divisor;
    }
  }
  while (IsBlank(at(i))) ++i;
  if (at(i) == 'E' || at(i) == 'e') {
    ++i;
    bool expNegative = false;
    for (; i < n; ++i) {
      char c = s[i];
      if (c == '-') expNegative = !expNegative;
      else if (!(IsBlank(c) || c == '+')) break;
    }
    uint32_t k = 0;
    while (at(i) >= '0' && at(i) <= '9') {
      k = k * 10 + uint32_t(s[i++] - '0');
      if (k > 100000) k = 100000;  // keeps the counter from wrapping
    }
    // Builds the exponent from powers of two: 300 is 256 + 32 + 8 + 4. Each step is used at most
    // once, so larger exponents act as 511, already far outside the range of a double.
    for (int step = 256; k != 0 && step >= 1; step /= 2)
      if (k >= uint32_t(step)) {
        value *= PowerOfTen(step, expNegative);
        k -= step;
      }
  }
  if (n - std::min(i, n) >= 4 && s.substr(i, 4) == "#INF" && (value == 1 || value == 0))
    return HUGE_VAL;
  return double(negative ? -value : value);
}

std::string FormatNumber(double value) {
  // Whole numbers below 10^15 are their digits (the steps below give the
  // same, a hundred times slower); zero keeps its own rule.
  if (std::fabs(value) < 1e15 && value != 0 && value == std::trunc(value)) {
    // Filled from the back, as the digits come lowest first; 15 digits and a sign fit easily.
    char text[24];
    char* end = text + sizeof text;
    char* p = end;
    uint64_t whole = uint64_t(std::fabs(value));
    do {
      *--p = char('0' + whole % 10);
      whole /= 10;
    } while (whole);
    if (value < 0) *--p = '-';
    return std::string(p, size_t(end - p));
  }
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  if (bits == 0x7FF0000000000000ull) return "1#INF";
  // Negative infinity has no text of its own; it mirrors the positive one.
  if (std::isinf(value)) return "-1#INF";
  if (value == 0 || std::isnan(value)) return "0";
  std::string out;
  long double m = value;
  if (m < 0) {
    out += '-';
    m = -m;
  }
  // Brings m to at least 1 and below 10, with e as its decimal exponent: 1234567.5 is divided by
  // 10^4 and then 10^2, giving 1.2345675 and e = 6.
  int e = 0;
  if (m >= 1) {
    if (m >= 1e256L) {
      m *= 1e-256L;
      e = 256;
    }
    static const long double kLimits[] = {1e128L, 1e64L, 1e32L, 1e16L, 1e8L, 1e4L, 100, 10};
    static const long double kInverse[] = {1e-128L, 1e-64L, 1e-32L, 1e-16L, 1e-8L, 1e-4L, 1e-2L, 1e-1L};
    static const int kSteps[] = {128, 64, 32, 16, 8, 4, 2, 1};
    for (int k = 0; k < 8; ++k)
      if (m >= kLimits[k]) {
        m *= kInverse[k];
        e += kSteps[k];
      }
  } else {
    if (m < 1e-256L) {
      m *= 1e257L;
      e = -257;
    }
    // Each factor is ten times the inverse of its limit, so m never passes 10: 0.002 is below
    // 0.01, takes 1000 and becomes 2 with e = -3.
    static const long double kLimits[] = {1e-128L, 1e-64L, 1e-32L, 1e-16L, 1e-8L, 1e-4L, 0.01L, 0.1L, 1};
    static const long double kFactors[] = {1e129L, 1e65L, 1e33L, 1e17L, 1e9L, 1e5L, 1000, 100, 10};
    static const int kSteps[] = {-129, -65, -33, -17, -9, -5, -3, -2, -1};
    for (int k = 0; k < 9; ++k)
      if (m < kLimits[k]) {
        m *= kFactors[k];
        e += kSteps[k];
      }
  }
  // Puts 8 digits before the point and leaves 7 behind it. Half a unit of the 15th digit is 5e-8
  // here; the slightly larger addend rounds halves up despite small scaling errors.
  long double y = m * 1e7L + 6e-8L;
  // Rounding carried into a ninth digit, as for 9.9999999999999999, so the point moves by one.
  if (y >= 1e8L) {
    y *= 0.1L;
    e += 1;
  }
  int64_t hi = WholePart(y);
  int64_t lo = WholePart((y - hi) * 1e7L);
  char digits[16];
  for (int k = 7; k >= 0; --k, hi /= 10) digits[k] = char('0' + hi % 10);
  for (int k = 14; k >= 8; --k, lo /= 10) digits[k] = char('0' + lo % 10);
  // Drops trailing zeros but keeps at least one digit.
  int sig = 15;
  while (sig > 1 && digits[sig - 1] == '0') --sig;
  char sep = Language.decimalSeparator;
  if (e >= 0 && e <= 14) {
    // At most 15 digits are asked for, as e is at most 14. 1234.5 has e = 3: four digits, the
    // separator, then 5.
    out.append(digits, size_t(e + 1));
    if (sig > e + 1) {
      out += sep;
      out.append(digits + e + 1, size_t(sig - e - 1));
    }
  } else if (e >= -3 && e <= -1) {
    out += '0';
    out += sep;
    // For 0.00125, e is -3: two zeros follow the separator, then 125.
    out.append(size_t(-e - 1), '0');
    out.append(digits, size_t(sig));
  } else {
    out += digits[0];
    if (sig > 1) {
      out += sep;
      out.append(digits + 1, size_t(sig - 1));
    }
    // A positive exponent gets no plus sign: 1.5e20.
    out += 'e';
    if (e < 0) out += '-';
    out += std::to_string(e < 0 ? -e : e);
  }
  return out;
}

}  // namespace tobik
