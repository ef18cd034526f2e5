#include "number_format.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace taper {

static_assert(LDBL_MANT_DIG == 64, "the report's digits are defined by the 80-bit extended format");

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// Below this magnitude value · 10^9 stays under 2^64, so the digits come from one integer.
constexpr double kIntegerPathLimit = 1e10;
// Up to six decimals the integer path holds values below 10^13, all a report ever shows.
constexpr double limitFor(int decimals) { return decimals <= 6 ? 1e13 : kIntegerPathLimit; }

void appendDigits(std::string& out, std::uint64_t n, int minDigits) {
  char buf[24];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (len < minDigits) buf[len++] = '0';
  while (len > 0) out.push_back(buf[--len]);
}

}  // namespace

void appendFixed(std::string& out, double value, int decimals) {
  assert(decimals >= 0 && decimals <= 9);
  // Step 1: special values and the huge, which the platform prints correctly rounded.
  const double magnitude = std::fabs(value);
  if (!(magnitude < limitFor(decimals))) {
    char buf[400];
    const int len = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    out.append(buf, len > 0 ? static_cast<std::size_t>(len) : 0);
    return;
  }
  if (std::signbit(value)) out.push_back('-');

  // Step 2: scale in extended precision; the product is rounded to 64 bits of significand.
  const long double scaled = static_cast<long double>(magnitude) * kPowersOfTen[decimals];

  // Step 3: round to an integer, ties to even. The fraction is exact: it only drops the
  // integer part's bits.
  std::uint64_t n = static_cast<std::uint64_t>(scaled);
  const long double fraction = scaled - static_cast<long double>(n);
  const bool roundUp = fraction > 0.5L || (fraction == 0.5L && (n & 1) != 0);
  if (roundUp) ++n;  // a carry such as 9.9999995 -> 10.000000 falls out of the integer

  // Step 4: print the integer part, the point and the decimals.
  appendDigits(out, n / kPowersOfTen[decimals], 1);
  if (decimals == 0) return;
  out.push_back('.');
  appendDigits(out, n % kPowersOfTen[decimals], decimals);
}

void appendInt(std::string& out, long long value) {
  if (value < 0) out.push_back('-');
  // Negate in unsigned arithmetic so that the smallest value needs no special case.
  const auto magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  appendDigits(out, magnitude, 1);
}

}  // namespace taper
