// The schedule's arithmetic: every operation of the plan whose bits reach the report (the
// number writer's rounding is in number_format.h). Each takes and gives
// doubles; in between, every step is rounded to a 64-bit significand, to nearest with ties
// to even, and the result then to double.
//
// Which path runs where:
// - `exact::` forms those bits in the integer arithmetic of extended_float.h, the same on
//   every processor. It is the definition: a few dozen integer operations a call.
// - The functions outside it do the operation in plain doubles, a few instructions, and
//   an error-free transformation (the exact error of a sum, the exact remainder of a
//   quotient) shows whether the 64-bit step could have changed the result: only within half
//   a 64-bit place of a midpoint between two doubles. Where it is too close to tell, about
//   once in 250 to 500 operations of a long plan, the exact path decides.
// - Where doubles may be kept in wider registers (i386's x87, FLT_EVAL_METHOD 2), a plain
//   double operation is not sure to be rounded once: there the exact path always runs.
#pragma once

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "arithmetic/double_rounding.h"
#include "engine/inputs.h"

namespace taper {

/// The double nearest to 1/10080: the reduction per minute of a week is a product with it.
inline constexpr double kPerMinuteOfWeek = 1.0 / 10080;

namespace exact {

// Out of line, in plan_arithmetic.cpp: the rare path, and what includes this header need not
// compile it.

/// The interval of the plan: 1440 / (dose · 2), rounded to 64 bits, then to double; for a
/// finite dose other than zero.
TAPER_COLD double intervalFor(double dose);

/// a + b, rounded to 64 bits, then to double.
TAPER_COLD double roundedSum(double a, double b);

/// The next dose: dose - (interval · reduction) · kPerMinuteOfWeek, each step rounded to
/// 64 bits, the difference then to double.
TAPER_COLD double reducedDose(double dose, double interval, double reduction);

/// (a + b) + 0.5, each sum rounded to 64 bits, truncated to an integer; for a and b from
/// 0 to below 2^31.
TAPER_COLD std::uint64_t truncatedHalfUpSum(double a, double b);

/// The weekly reduction that takes `percent` % of `dose` off in `weeks` weeks:
/// ((dose · percent) / 100) / weeks, each step rounded to 64 bits, the quotient then to double.
/// Once for each period of a cut by a share of the dose: no fast path.
double shareReduction(double dose, double percent, int weeks);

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
  if constexpr (kDoubleFastPath) {
    // From 2^-30 to 2^30: the bits of positive doubles grow with their values.
    constexpr auto kLowest = std::bit_cast<std::uint64_t>(0x1p-30);
    constexpr auto kHighest = std::bit_cast<std::uint64_t>(0x1p30);
    const auto doseBits = std::bit_cast<std::uint64_t>(dose);
    if (doseBits - kLowest <= kHighest - kLowest) {
      // 1440 / (dose · 2) is kIntervalAtOneTablet / dose, 720 / dose.
      const double quotient = kIntervalAtOneTablet / dose;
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
  }
  return exact::intervalFor(dose);
}

/// exact::roundedSum, the same bits.
inline double roundedSum(double a, double b) {
  if constexpr (kDoubleFastPath) {
    const double sum = a + b;
    if (double_detail::roundsOnceTo(sum, std::fabs(double_detail::sumError(a, b, sum)))) {
      return sum;
    }
  }
  return exact::roundedSum(a, b);
}

/// exact::reducedDose, the same bits; for an interval and a reduction other than zero (the
/// schedule keeps a dose that does not change as it is).
inline double reducedDose(double dose, double interval, double reduction) {
  assert(interval != 0 && reduction != 0);
  if constexpr (kDoubleFastPath) {
    const double taken = interval * reduction * kPerMinuteOfWeek;
    // From 2^-960 on, neither product underflows (the second factor is below 1), and the
    // bound below stays a normal number: subnormal operands cost a processor a hundred times
    // an ordinary one. Two roundings to double put `taken` within 2^-52 + 2^-106 of the
    // exact amount, relatively; two to 64 bits put the exact path's amount within 2^-63 of
    // it. 2^-51 of `taken` covers them.
    if (std::fabs(taken) >= 0x1p-960) {
      const double next = dose - taken;
      const double offset =
          std::fabs(double_detail::sumError(dose, -taken, next)) + std::fabs(taken) * 0x1p-51;
      if (double_detail::roundsOnceTo(next, offset)) return next;
    }
  }
  return exact::reducedDose(dose, interval, reduction);
}

/// The minute of the schedule clock for a start offset (0 ... kLastClockMinute) and the elapsed
/// minutes: exact::truncatedHalfUpSum. False, leaving `minute` alone, if it does not fit an
/// int.
inline bool clockMinute(long long startOffset, double elapsed, int& minute) {
  assert(startOffset >= 0 && startOffset <= kLastClockMinute && !(elapsed < 0));
  if constexpr (kDoubleFastPath) {
    // startOffset + 0.5 is exact, so the sum is rounded once. Every whole number below 2^31
    // is a double, so that rounding, like those of the two 64-bit sums, which move the value
    // far less, keeps the sum on its side of each: they all have the same integer part,
    // unless the rounded sum lands on a whole number, from either side.
    const double shifted = (static_cast<double>(startOffset) + 0.5) + elapsed;
    if (shifted < 0x1p31) {  // false for NaN
      const auto whole = static_cast<std::int64_t>(shifted);
      if (static_cast<double>(whole) != shifted) {
        minute = static_cast<int>(whole);
        return true;
      }
    }
  }
  if (!(elapsed < 0x1p31)) return false;  // NaN and infinity included
  const std::uint64_t t = exact::truncatedHalfUpSum(static_cast<double>(startOffset), elapsed);
  if (t > kLastClockMinute) return false;
  minute = static_cast<int>(t);
  return true;
}

}  // namespace taper
