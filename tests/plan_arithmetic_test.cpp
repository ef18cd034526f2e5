// The plan's operations in plain doubles against the same operations done step by step with
// a 64-bit significand. Each table of cases is drawn so that it holds results where a
// plain double quotient, sum, difference or product would be wrong: those must come out
// as the exact path has them, and a check that let them through would fail here.
#include "engine/plan_arithmetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>

#include "arithmetic/number_format.h"

namespace taper {
namespace {

// Bits, not values: -0 and +0 differ.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : random_(seed) {}
  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  /// Spread evenly over the binades from 2^low to 2^high.
  double logUniform(double low, double high) { return std::exp2(uniform(low, high)); }
  int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::mt19937_64 random_;
};

// How many cases each table holds: enough for double roundings by the dozen at least.
constexpr int kCases = 400000;

// Each test counts the cases where one rounding to double differs from the two of the
// exact path, and asks for at least this many.
constexpr int kLeastHardCases = 20;

TEST(PlanArithmetic, IntervalAsTheExactPathHasIt) {
  if (!kDoubleFastPath) GTEST_SKIP() << "doubles kept wider than double: the exact path only";
  Draw draw(1);
  int hard = 0;
  for (int i = 0; i < kCases; ++i) {
    const double dose = i % 4 == 0   ? draw.uniform(0.5, 30)
                        : i % 4 == 1 ? draw.integer(1, 720000) / 1000.0  // as typed
                        : i % 4 == 2 ? draw.uniform(700, 720)
                                     : draw.logUniform(-45, 40);  // beyond the plan's doses
    const double expected = exact::intervalFor(dose);
    if (bits(expected) != bits(1440 / (dose * 2))) ++hard;
    ASSERT_EQ(bits(intervalFor(dose)), bits(expected)) << std::setprecision(17) << dose;
  }
  EXPECT_GE(hard, kLeastHardCases);
}

TEST(PlanArithmetic, SumAsTheExactPathHasIt) {
  if (!kDoubleFastPath) GTEST_SKIP() << "doubles kept wider than double: the exact path only";
  Draw draw(2);
  int hard = 0;
  for (int i = 0; i < kCases; ++i) {
    double a, b;
    if (i % 3 == 0) {  // the clock: elapsed minutes plus an interval
      a = draw.uniform(0, 0x1p31);
      b = exact::intervalFor(draw.uniform(0.1, 720));
    } else if (i % 3 == 1) {  // b about half a place of a: the sum near a midpoint
      a = draw.logUniform(-20, 40);
      const double halfPlace = std::nextafter(a, INFINITY) - a;
      b = halfPlace * (0.5 + draw.uniform(-0x1p-8, 0x1p-8)) * (draw.integer(0, 1) ? 1 : 3);
    } else {  // either sign, binades apart
      a = draw.logUniform(-60, 60) * (draw.integer(0, 1) ? 1 : -1);
      b = draw.logUniform(-60, 60) * (draw.integer(0, 1) ? 1 : -1);
    }
    const double expected = exact::roundedSum(a, b);
    if (bits(expected) != bits(a + b)) ++hard;
    ASSERT_EQ(bits(roundedSum(a, b)), bits(expected)) << std::setprecision(17) << a << " + " << b;
  }
  EXPECT_GE(hard, kLeastHardCases);
}

TEST(PlanArithmetic, ReducedDoseAsTheExactPathHasIt) {
  if (!kDoubleFastPath) GTEST_SKIP() << "doubles kept wider than double: the exact path only";
  Draw draw(3);
  int hard = 0;
  for (int i = 0; i < kCases; ++i) {
    double dose = i % 2 == 0 ? draw.uniform(0.1, 720) : draw.logUniform(-30, 10);
    // Reductions as typed, and arbitrary ones of either sign, small and large; never zero,
    // which the schedule keeps from it.
    double reduction = i % 3 == 0   ? draw.integer(-1000, 5000) / 1000.0
                       : i % 3 == 1 ? draw.logUniform(-40, 4) * (i % 2 ? 1 : -1)
                                    : draw.uniform(-2, 6);
    if (reduction == 0) reduction = 0.001;
    double interval = exact::intervalFor(dose);
    if (i % 5 == 4) {
      // Most of the dose taken, so that the plain difference lands on a power of two, of
      // either sign, while the exact one, a few places of the amount away, may lie nearer 0.
      interval = draw.uniform(1, 1440);
      const double power = std::exp2(draw.integer(-3, 8)) * (i % 10 == 9 ? -1 : 1);
      dose = power + interval * reduction * kPerMinuteOfWeek;
    }
    const double expected = exact::reducedDose(dose, interval, reduction);
    if (bits(expected) != bits(dose - interval * reduction * kPerMinuteOfWeek)) ++hard;
    ASSERT_EQ(bits(reducedDose(dose, interval, reduction)), bits(expected))
        << std::setprecision(17) << dose << " - " << interval << " * " << reduction;
  }
  EXPECT_GE(hard, kLeastHardCases);
}

TEST(PlanArithmetic, ScaledIntegerAsTheExactPathHasIt) {
  if (!kDoubleFastPath) GTEST_SKIP() << "doubles kept wider than double: the exact path only";
  Draw draw(4);
  int hard = 0;
  for (int i = 0; i < kCases; ++i) {
    const double scale = i % 2 == 0 ? 1e6 : 10;
    double magnitude;
    if (i % 3 == 0) {  // a tie in decimal, a few places either side: k.5 / scale
      const double tie = (draw.integer(0, 720000000) + 0.5) / scale;
      magnitude = tie;
      for (int steps = draw.integer(-3, 3); steps != 0; steps += steps < 0 ? 1 : -1) {
        magnitude = std::nextafter(magnitude, steps < 0 ? 0.0 : INFINITY);
      }
    } else if (i % 3 == 1) {
      magnitude = draw.uniform(0, 720);
    } else {
      // Products up to 2^64, where a double no longer holds every integer.
      magnitude = draw.logUniform(-30, 63.9) / scale;
    }
    const std::uint64_t expected = exact::roundedProduct(magnitude, scale);
    if (expected != static_cast<std::uint64_t>(std::nearbyint(magnitude * scale))) ++hard;
    ASSERT_EQ(roundedProduct(magnitude, scale), expected)
        << std::setprecision(17) << magnitude << " * " << scale;
  }
  EXPECT_GE(hard, kLeastHardCases);
}

TEST(PlanArithmetic, ClockMinuteAsTheExactPathHasIt) {
  if (!kDoubleFastPath) GTEST_SKIP() << "doubles kept wider than double: the exact path only";
  Draw draw(5);
  int hard = 0;
  for (int i = 0; i < kCases; ++i) {
    const long long start = i % 3 == 0 ? draw.integer(0, 100000) : draw.integer(0, INT_MAX);
    const double whole = i % 2 == 0 ? draw.integer(0, 1000000) : draw.integer(0, INT_MAX);
    // Fractions next to one half, where a sum rounded to 64 bits can decide the minute;
    // and fractions of a 1024th.
    double elapsed = whole + 0.5;
    for (int k = draw.integer(-64, 64); k != 0; k += k > 0 ? -1 : 1) {
      elapsed = std::nextafter(elapsed, k > 0 ? INFINITY : 0.0);
    }
    if (i % 4 == 3) elapsed = whole + std::ldexp(draw.integer(0, 1023), -10);
    const bool fits = elapsed < 0x1p31;
    const std::uint64_t expected =
        fits ? exact::truncatedHalfUpSum(static_cast<double>(start), elapsed) : 0;
    if (fits &&
        expected != static_cast<std::uint64_t>(static_cast<double>(start) + elapsed + 0.5)) {
      ++hard;
    }
    int minute = -1;
    const bool got = clockMinute(start, elapsed, minute);
    ASSERT_EQ(got, fits && expected <= INT_MAX) << start << " + " << std::hexfloat << elapsed;
    if (got) {
      ASSERT_EQ(static_cast<std::uint64_t>(minute), expected) << start << " + " << elapsed;
    }
  }
  EXPECT_GE(hard, kLeastHardCases);
}

TEST(PlanArithmetic, ClockMinuteAtTheEdgesOfTheIntRange) {
  int minute = -1;
  EXPECT_TRUE(clockMinute(INT_MAX, 0.0, minute));
  EXPECT_EQ(minute, INT_MAX);
  EXPECT_FALSE(clockMinute(INT_MAX, 0.5, minute));  // rounds up past the range
  EXPECT_TRUE(clockMinute(INT_MAX - 1, 0.5, minute));
  EXPECT_EQ(minute, INT_MAX);
  EXPECT_FALSE(clockMinute(0, 0x1p31, minute));
  EXPECT_FALSE(clockMinute(0, std::numeric_limits<double>::infinity(), minute));
  EXPECT_TRUE(clockMinute(0, 0x1p31 - 0.75, minute));
  EXPECT_EQ(minute, INT_MAX);
}

// Operands once found to part the paths or the exact path from MPFR, one line each, with
// the bits MPFR gives (precision 64, then to double).
TEST(PlanArithmetic, Regressions) {
  // A dose above 2^1023 has no double twice as large: the interval must not double it.
  EXPECT_EQ(bits(exact::intervalFor(0x1.0000000000001p+1023)), bits(0x1.67fffffffffffp-1014));
  EXPECT_EQ(bits(intervalFor(0x1.0000000000001p+1023)), bits(0x1.67fffffffffffp-1014));
  // An amount taken that underflows: with a per-minute factor of 2^1022 the fast path's
  // bound did not cover it. The factor is now always 1/10080.
  EXPECT_EQ(bits(reducedDose(0x1p+0, 0x1.8p+0, 0x0.0000000000001p-1022)),
            bits(exact::reducedDose(0x1p+0, 0x1.8p+0, 0x0.0000000000001p-1022)));
  EXPECT_EQ(bits(exact::reducedDose(0x1p+0, 0x1.8p+0, 0x0.0000000000001p-1022)), bits(1.0));
}

}  // namespace
}  // namespace taper
