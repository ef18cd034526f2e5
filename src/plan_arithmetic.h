// The plan's operations. Each takes and gives doubles; in between, every step is rounded
// to a 64-bit significand, to nearest with ties to even, and the result then to double.
//
// `exact` forms those bits step by step: on x86-64 in the x87, elsewhere (and with
// TAPER_PORTABLE_ARITHMETIC) in the integer arithmetic of extended_float.h. The functions
// outside it work in plain doubles first, which is shorter and keeps the values in
// registers. The 64-bit step changes a result only when the exact value lies within half a
// 64-bit place of a midpoint between two doubles; an error-free transformation shows how far
// from one it lies, and where that is too close to tell, the exact path decides.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "extended_float.h"

// On x86-64 the x87 is faster than the integer arithmetic. i386 keeps doubles in x87
// registers too, where a cast to double is not sure to round; it takes the integer path.
#if defined(__x86_64__) && LDBL_MANT_DIG == 64 && !defined(TAPER_PORTABLE_ARITHMETIC)
#define TAPER_X87_ARITHMETIC 1
#endif

// Plain doubles are only worth asking where each operation on them is rounded once, to
// double: not so where the x87 holds them (i386), which then always takes the exact path.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
#define TAPER_DOUBLE_FAST_PATH 1
#endif

// The exact path is the rare one: kept out of the loops that call it, it leaves them short.
#if defined(__GNUC__)
#define TAPER_COLD [[gnu::noinline, gnu::cold]]
#else
#define TAPER_COLD
#endif

namespace taper {

namespace exact {

/// The interval of the plan: 1440 / (dose · 2), rounded to 64 bits, then to double.
TAPER_COLD inline double intervalFor(double dose) {
#ifdef TAPER_X87_ARITHMETIC
  return static_cast<double>(1440 / (static_cast<long double>(dose) * 2));
#else
  return toDouble(divide(toExtended(1440), toExtended(dose * 2)));  // dose · 2 is exact
#endif
}

/// a + b, rounded to 64 bits, then to double.
TAPER_COLD inline double roundedSum(double a, double b) {
#ifdef TAPER_X87_ARITHMETIC
  return static_cast<double>(static_cast<long double>(a) + b);
#else
  return toDouble(add(toExtended(a), toExtended(b)));
#endif
}

/// The next dose: dose - (interval · reduction) · perMinute, each step rounded to 64 bits,
/// the difference then to double.
TAPER_COLD inline double reducedDose(double dose, double interval, double reduction,
                                     double perMinute) {
#ifdef TAPER_X87_ARITHMETIC
  long double r = static_cast<long double>(interval) * reduction;
  r = r * perMinute;
  return static_cast<double>(static_cast<long double>(dose) - r);
#else
  const Extended perWeek = multiply(toExtended(interval), toExtended(reduction));
  return toDouble(subtract(toExtended(dose), multiply(perWeek, toExtended(perMinute))));
#endif
}

/// (a + b) + 0.5, each sum rounded to 64 bits, truncated to an integer; for a and b from
/// 0 to below 2^31.
TAPER_COLD inline std::uint64_t truncatedHalfUpSum(double a, double b) {
#ifdef TAPER_X87_ARITHMETIC
  long double clock = static_cast<long double>(a) + b;
  clock = clock + 0.5L;
  return static_cast<std::uint64_t>(clock);
#else
  return truncateToInteger(add(add(toExtended(a), toExtended(b)), toExtended(0.5)));
#endif
}

/// magnitude · scale rounded to 64 bits, then to an integer, ties to even; for a product
/// from 0 to below 2^64.
TAPER_COLD inline std::uint64_t roundedProduct(double magnitude, double scale) {
#ifdef TAPER_X87_ARITHMETIC
  const long double scaled = static_cast<long double>(magnitude) * scale;
  // From 2^63 on, the 64-bit significand holds no fraction: the value is its own integer.
  if (scaled >= 0x1p63L) return static_cast<std::uint64_t>(scaled);
  // The program keeps the default rounding mode: to nearest, ties to even.
  return static_cast<std::uint64_t>(std::llrint(scaled));
#else
  return roundToInteger(multiply(toExtended(magnitude), toExtended(scale)));
#endif
}

}  // namespace exact

namespace double_detail {

/// The error of sum = a + b rounded: a + b = sum + error exactly (Knuth's TwoSum).
inline double sumError(double a, double b, double sum) {
  const double bPart = sum - a;
  const double aPart = sum - bPart;
  return (a - aPart) + (b - bPart);
}

/// True when every value within `offset` of the double `r` gives r, rounded first to 64
/// bits and then to double. Rounding to double moves a value by at most half the distance
/// h to r's neighbour on its side; the 64-bit step matters only within half a 64-bit place
/// of a midpoint, 2^-11 of h. So it is enough that |r| - offset · (1 + 2^-8), rounded, is
/// still |r|: then offset < h · (1 - 2^-9) towards zero, with room for the rounding of
/// `offset` and of this test, and away from zero h is as large or, from a power of two,
/// twice as large. False for a NaN offset or an infinite r.
inline bool roundsOnceTo(double r, double offset) {
  const double magnitude = std::fabs(r);
  // Taking |r| away again gives 0 only if nothing changed it; and NaN from infinity.
  return magnitude - offset * (1 + 0x1p-8) - magnitude == 0;
}

}  // namespace double_detail

/// exact::intervalFor, the same bits.
inline double intervalFor(double dose) {
#ifdef TAPER_DOUBLE_FAST_PATH
  // From 2^-30 to 2^30: the bits of positive doubles grow with their values.
  constexpr auto kLowest = std::bit_cast<std::uint64_t>(0x1p-30);
  constexpr auto kHighest = std::bit_cast<std::uint64_t>(0x1p30);
  const auto doseBits = std::bit_cast<std::uint64_t>(dose);
  if (doseBits - kLowest <= kHighest - kLowest) {
    // 1440 / (dose · 2) is 720 / dose.
    const double quotient = 720 / dose;
    // With quotient = Q · 2^a and dose = D · 2^b (Q, D integers of 53 bits), the exact
    // quotient lies remainder / dose from `quotient`, remainder = 720 - Q · D · 2^(a + b).
    // Q · D is about 2^105 and 2^(a + b) about 720 · 2^-105: 720 · 2^-(a + b) is a multiple
    // of 2^64, and the remainder, scaled by the same, is below 2^52, so it is the low word
    // of -Q · D. The midpoints to the quotient's neighbours lie 2^(a - 1) away (or, below
    // a power of two, closer; but a value between that midpoint and the power rounds to
    // the power, which is even, either way), and the 64-bit step matters only within
    // 2^(a - 12) of a midpoint: an offset below 2^(a - 1) · (1 - 2^-9) is safe, which in
    // scaled terms is D / 2 · (1 - 2^-9).
    constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
    constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 52;
    const std::uint64_t q = (std::bit_cast<std::uint64_t>(quotient) & kFraction) | kLeadingBit;
    const std::uint64_t d = (doseBits & kFraction) | kLeadingBit;
    const std::uint64_t low = 0 - q * d;  // the scaled remainder, as a two's complement
    const std::uint64_t magnitude = low >> 63 != 0 ? 0 - low : low;
    if (magnitude < (d >> 1) - (d >> 10)) return quotient;
  }
#endif
  return exact::intervalFor(dose);
}

/// exact::roundedSum, the same bits.
inline double roundedSum(double a, double b) {
#ifdef TAPER_DOUBLE_FAST_PATH
  const double sum = a + b;
  if (double_detail::roundsOnceTo(sum, std::fabs(double_detail::sumError(a, b, sum)))) {
    return sum;
  }
#endif
  return exact::roundedSum(a, b);
}

/// exact::reducedDose, the same bits.
inline double reducedDose(double dose, double interval, double reduction, double perMinute) {
#ifdef TAPER_DOUBLE_FAST_PATH
  const double taken = interval * reduction * perMinute;
  // Two roundings to double put `taken` within (2^-52 + 2^-106) of the exact product,
  // relatively, or, where they underflow, within 2^-1074 all told; two to 64 bits, which do
  // not underflow, put the exact path's amount within 2^-63 of it. 2^-51 of `taken` and
  // 2^-1073 cover them.
  const double next = dose - taken;
  const double offset = std::fabs(double_detail::sumError(dose, -taken, next)) +
                        std::fabs(taken) * 0x1p-51 + 0x1p-1073;
  if (double_detail::roundsOnceTo(next, offset)) return next;
#endif
  return exact::reducedDose(dose, interval, reduction, perMinute);
}

/// exact::roundedProduct, the same integer.
inline std::uint64_t roundedProduct(double magnitude, double scale) {
#ifdef TAPER_DOUBLE_FAST_PATH
  const double product = magnitude * scale;  // not negative, as neither factor is
  if (product < 0x1p51) {
    // Below 2^52, adding 2^52 leaves no fraction: the sum is rounded to an integer, ties
    // to even, and taking 2^52 away again is exact.
    const double nearest = (product + 0x1p52) - 0x1p52;
    // Below 2^51 every integer and half is a double, so rounding the exact product, to
    // double or to 64 bits, keeps it on its side of each: only where `product` lands on a
    // half may the two roundings have moved it there from different sides.
    if (std::fabs(product - nearest) != 0.5) {
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(nearest));  // one instruction
    }
  }
#endif
  return exact::roundedProduct(magnitude, scale);
}

}  // namespace taper
