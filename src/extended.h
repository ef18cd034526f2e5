// Exact conversions of 80-bit extended values that avoid switching the x87 rounding mode,
// which a plain cast to an integer does at a cost that dominates a long plan.
#pragma once

#include <cassert>
#include <cfloat>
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

}  // namespace taper
