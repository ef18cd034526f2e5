/*
 * Checks that truncateExtended drops the fraction, on edge values up to 2^64 - 1 and then against
 * the built-in cast along a growing sequence.
 */
#include "extended.h"

#include <gtest/gtest.h>

#include <cmath>

namespace taper {
namespace {

TEST(TruncateExtended, IntegerPart) {
  const long double justBelowOne = std::nextafter(1.0L, 0.0L);
  const long double justAboveThree = std::nextafter(3.0L, 4.0L);
  const struct {
    long double x;
    std::uint64_t expected;
  } cases[] = {
      {0.0L, 0},
      {0.5L, 0},  // a tie rounds to even inside; the integer part is still 0
      {1.5L, 1},
      {2.5L, 2},
      {justBelowOne, 0},
      {3.0L, 3},
      {justAboveThree, 3},
      {1e6L * 2.9936585, 2993658},
      {2147483647.75L, 2147483647},
      {0x1p62L - 0.5L, (std::uint64_t{1} << 62) - 1},
      {0x1p62L, std::uint64_t{1} << 62},
      {0x1p64L - 1, ~std::uint64_t{0}},
  };
  for (const auto& c : cases) {
    // Narrowing affects only the failure message, where justBelowOne prints as 1.
    EXPECT_EQ(truncateExtended(c.x), c.expected) << static_cast<double>(c.x);
  }
}

TEST(TruncateExtended, AgreesWithTheCastAcrossManyValues) {
  long double x = 0.001L;
  for (int i = 0; i < 20000; ++i, x = x * 1.0037L + 0.013L) {
    // Casting 2^64 or more to uint64_t is undefined; growing 0.37% a step, x gets there after
    // about 11,700 steps, so this ends the loop.
    if (x >= 0x1p64L) break;
    EXPECT_EQ(truncateExtended(x), static_cast<std::uint64_t>(x)) << static_cast<double>(x);
  }
}

}  // namespace
}  // namespace taper
