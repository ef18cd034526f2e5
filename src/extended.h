// Exact conversions of 80-bit extended values that avoid switching the x87 rounding mode,
// which a plain cast to an integer does at a cost that dominates a long plan.
#pragma once

#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#if !defined(__x86_64__) && !defined(__i386__)
#error "the plan's arithmetic needs the x87 80-bit extended format"
#endif

namespace taper {

static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended format");

/// The integer part of `x`, for 0 <= x < 2^64.
inline std::uint64_t truncateExtended(long double x) {
  assert(x >= 0 && x < 0x1p64L);
  if (x >= 0x1p62L) return static_cast<std::uint64_t>(x);  // rare; the cast is exact too
  // Adding 2^63 puts x, rounded to an integer, in the low bits of the 64-bit significand,
  // whose top bit is the explicit integer bit (2^63 here). Little-endian: it comes first.
  const long double shifted = x + 0x1p63L;
  std::uint64_t significand;
  std::memcpy(&significand, &shifted, sizeof significand);
  const auto n = static_cast<std::int64_t>(significand - (std::uint64_t{1} << 63));
  // Rounded up: step back to the integer part. Which way it went is as good as random,
  // so no branch.
  return static_cast<std::uint64_t>(n - (static_cast<long double>(n) > x));
}

/// The minute of the schedule clock for a start offset (0 ... INT_MAX) and the elapsed
/// minutes: the integer part of (startOffset + elapsed) + 0.5, each sum rounded to the
/// extended format. False, leaving `minute` alone, if it does not fit an int.
inline bool clockMinute(long long startOffset, double elapsed, int& minute) {
  assert(startOffset >= 0 && startOffset <= INT_MAX && !(elapsed < 0));
  if (!(elapsed < 0x1p31)) return false;  // NaN and infinity included
  // Below 2^32 the two extended sums are within 2^-32 of the exact sum, so they give the
  // exact sum's minute unless its fraction lies that close to one half; only then is the
  // extended arithmetic needed. This keeps the x87 and its memory round trips off the path.
  const double whole = static_cast<double>(static_cast<long long>(elapsed));
  const double fraction = elapsed - whole;  // exact
  long long t;
  if (std::fabs(fraction - 0.5) > 0x1p-30) {
    t = startOffset + static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
  } else {
    long double clock = static_cast<long double>(startOffset) + elapsed;
    clock = clock + 0.5L;
    if (!(clock < 0x1p31L)) return false;
    t = static_cast<long long>(truncateExtended(clock));
  }
  if (t > INT_MAX) return false;
  minute = static_cast<int>(t);
  return true;
}

}  // namespace taper
