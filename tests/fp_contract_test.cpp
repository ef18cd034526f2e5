// The plan's digits rest on every product being rounded before it is added. A compiler that
// fuses a multiply and an add into one instruction (arm64, ppc64el and x86 with FMA have
// one) rounds once instead, and the fast paths no longer give the exact path's bits. Built
// with the arithmetic's own flags, as everything that uses it is.
#include <gtest/gtest.h>

#include "arithmetic/double_rounding.h"

namespace {

// Read at run time, so that no compiler folds the product away.
volatile double nearOneAbove = 1.0 + 0x1p-30;
volatile double nearOneBelow = 1.0 - 0x1p-30;

TEST(ArithmeticFlags, ProductRoundedBeforeTheAdd) {
  // Where doubles may be held wider (i386's x87) the product is not rounded to a double
  // either, and the arithmetic never takes a fast path there.
  if constexpr (!taper::kDoubleFastPath)
    GTEST_SKIP() << "doubles held wider: the exact path always runs";
  const double a = nearOneAbove;
  const double b = nearOneBelow;
  // a·b is 1 - 2^-60 exactly, which rounds to 1: rounded first, nothing is left. Fused, the
  // difference is taken before rounding and -2^-60 is left.
  const double left = a * b - 1.0;
  EXPECT_EQ(left, 0.0) << "a multiply and an add were fused: build with -ffp-contract=off";
}

}  // namespace
