#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "plan_arithmetic.h"

namespace taper {
namespace {

#if defined(__x86_64__) && LDBL_MANT_DIG == 64  // i386 may keep a double in x87 registers
// The clock by its definition, entirely in the x87's extended format.
bool clockByDefinition(long long startOffset, double elapsed, int& minute) {
  long double clock = static_cast<long double>(startOffset) + elapsed;
  clock = clock + 0.5L;
  if (!(clock < 0x1p31L)) return false;
  minute = static_cast<int>(clock);
  return true;
}

TEST(ClockMinute, MatchesTheExtendedDefinition) {
  std::mt19937_64 random(42);
  std::uniform_int_distribution<long long> offsets(0, INT_MAX);
  std::uniform_int_distribution<long long> wholes(0, INT_MAX);
  std::uniform_int_distribution<int> ulps(-64, 64);
  for (int i = 0; i < 300000; ++i) {
    const long long start = i % 3 == 0 ? offsets(random) % 100000 : offsets(random);
    const double whole =
        static_cast<double>(i % 2 == 0 ? wholes(random) % 1000000 : wholes(random));
    // Fractions next to one half, where a sum rounded to 64 bits can decide the minute.
    double elapsed = whole + 0.5;
    for (int k = ulps(random); k != 0; k += k > 0 ? -1 : 1) {
      elapsed = std::nextafter(elapsed, k > 0 ? 1e300 : 0.0);
    }
    for (double e : {elapsed, whole + std::ldexp(static_cast<double>(i % 1024), -10)}) {
      int fast = -1, slow = -1;
      const bool fits = clockMinute(start, e, fast);
      ASSERT_EQ(fits, clockByDefinition(start, e, slow)) << start << " + " << std::hexfloat << e;
      if (fits) {
        ASSERT_EQ(fast, slow) << start << " + " << std::hexfloat << e;
      }
    }
  }
}

#endif

TEST(ClockMinute, EdgesOfTheIntRange) {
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

}  // namespace
}  // namespace taper
