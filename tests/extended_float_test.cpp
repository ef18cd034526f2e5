#include "arithmetic/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstring>
#include <limits>
#include <random>

#include "extended_cases.h"

namespace taper {
namespace {

bool sameBits(Extended a, Extended b) {
  return a.sig == b.sig && a.negative == b.negative && (a.sig == 0 || a.exp == b.exp);
}

std::string show(Extended x) {
  char text[80];
  std::snprintf(text, sizeof text, "%s0x%016llx·2^(%d-63)", x.negative ? "-" : "",
                static_cast<unsigned long long>(x.sig), static_cast<int>(x.exp));
  return text;
}

// Hard operands (ties of the 64-bit rounding and of the rounding to double after it, binade
// and subnormal edges) with the results MPFR gives: the same bits on every processor.
TEST(ExtendedCases, EveryHardCaseAsMpfrHasIt) {
  ASSERT_GT(std::size(kExtendedCases), 1000u);
  for (const ExtendedCase& c : kExtendedCases) {
    const Extended got = applyOperation(c.op, c.a, c.b);
    ASSERT_TRUE(sameBits(got, c.result)) << show(c.a) << ' ' << c.op << ' ' << show(c.b) << " = "
                                         << show(got) << ", not " << show(c.result);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(toDouble(got)), c.doubleBits)
        << show(c.a) << ' ' << c.op << ' ' << show(c.b);
  }
}

// The 128-bit product by shifts and adds, one bit of b at a time.
void multiplyByShifts(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
  hi = lo = 0;
  for (int bit = 63; bit >= 0; --bit) {
    hi = (hi << 1) | (lo >> 63);
    lo <<= 1;
    if (((b >> bit) & 1) != 0) {
      lo += a;
      hi += lo < a ? 1 : 0;
    }
  }
}

TEST(ExtendedParts, Products) {
  std::mt19937_64 random(7);
  const std::uint64_t edges[] = {
      0, 1, 0xFFFFFFFF, 0x100000000, ~std::uint64_t{0}, std::uint64_t{1} << 63};
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t a = i < 36 ? edges[i % 6] : random();
    const std::uint64_t b = i < 36 ? edges[i / 6] : random();
    std::uint64_t hi, lo, wantHi, wantLo;
    multiplyByShifts(a, b, wantHi, wantLo);
    extended_detail::multiplyPortable(a, b, hi, lo);
    ASSERT_EQ(hi, wantHi) << a << " * " << b;
    ASSERT_EQ(lo, wantLo) << a << " * " << b;
    extended_detail::multiply(a, b, hi, lo);  // the compiler's 128-bit type, where it has one
    ASSERT_EQ(hi, wantHi) << a << " * " << b;
    ASSERT_EQ(lo, wantLo) << a << " * " << b;
  }
}

// q · v + r must give back the dividend, with r below v.
TEST(ExtendedParts, DivisionGivesBackTheDividend) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t v = random() | (std::uint64_t{1} << 63);
    std::uint64_t hi = random() % v;
    std::uint64_t lo = random();
    if (i % 4 == 0) hi = v - 1, lo = ~std::uint64_t{0};  // the largest quotient
    if (i % 4 == 1) lo = 0;
    std::uint64_t r;
    const std::uint64_t q = extended_detail::divide(hi, lo, v, r);
    ASSERT_LT(r, v);
    std::uint64_t pHi, pLo;
    extended_detail::multiplyPortable(q, v, pHi, pLo);
    const std::uint64_t sumLo = pLo + r;
    ASSERT_EQ(sumLo, lo) << hi << ':' << lo << " / " << v;
    ASSERT_EQ(pHi + (sumLo < pLo ? 1 : 0), hi) << hi << ':' << lo << " / " << v;
  }
}

TEST(ExtendedConversion, DoublesExactlyAndBack) {
  const double values[] = {1,       -1,       0.1,          1440,          1.0 / 10080,
                           DBL_MAX, DBL_MIN,  DBL_TRUE_MIN, -DBL_TRUE_MIN, 0x1.fffffffffffffp-1023,
                           3e-310,  2.9936585};
  for (double v : values) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(toDouble(toExtended(v))),
              std::bit_cast<std::uint64_t>(v))
        << v;
  }
  EXPECT_TRUE(std::signbit(toDouble(toExtended(-0.0))));
  EXPECT_FALSE(std::signbit(toDouble(toExtended(0.0))));
  // The subnormals' significand is normalised: 2^-1074 is 2^63 · 2^(-1074 - 63).
  EXPECT_TRUE(sameBits(toExtended(DBL_TRUE_MIN), Extended{std::uint64_t{1} << 63, -1074, false}));
}

TEST(ExtendedConversion, BeyondTheDoubleRange) {
  const Extended huge = multiply(toExtended(DBL_MAX), toExtended(2));
  EXPECT_EQ(toDouble(huge), std::numeric_limits<double>::infinity());
  EXPECT_EQ(toDouble(negate(huge)), -std::numeric_limits<double>::infinity());
  // Just below the top, rounding carries into infinity: DBL_MAX + half its last place.
  EXPECT_EQ(toDouble(add(toExtended(DBL_MAX), toExtended(0x1p970))),
            std::numeric_limits<double>::infinity());
  EXPECT_EQ(toDouble(add(toExtended(DBL_MAX), toExtended(0x1p969))), DBL_MAX);
  // Half the smallest subnormal rounds to even, zero; one 64-bit place more, to the
  // subnormal; far less than that is lost in the 64-bit sum first (the double rounding).
  const Extended half = multiply(toExtended(DBL_TRUE_MIN), toExtended(0.5));
  EXPECT_EQ(toDouble(half), 0.0);
  EXPECT_EQ(toDouble(Extended{(std::uint64_t{1} << 63) | 1, -1075, false}), DBL_TRUE_MIN);
  EXPECT_EQ(toDouble(add(half, Extended{std::uint64_t{1} << 63, -1200, false})), 0.0);
  EXPECT_EQ(toDouble(multiply(toExtended(DBL_TRUE_MIN), toExtended(0x1p-20))), 0.0);
}

TEST(ExtendedIntegers, RoundToEvenAndTruncate) {
  struct Case {
    double value;
    std::uint64_t rounded, truncated;
  };
  const Case cases[] = {{0, 0, 0},
                        {0.25, 0, 0},
                        {0.5, 0, 0},
                        {0.75, 1, 0},
                        {1.5, 2, 1},
                        {2.5, 2, 2},
                        {1e15 + 0.5, 1000000000000000, 1000000000000000},
                        {0x1p62, std::uint64_t{1} << 62, std::uint64_t{1} << 62}};
  for (const Case& c : cases) {
    EXPECT_EQ(roundToInteger(toExtended(c.value)), c.rounded) << c.value;
    EXPECT_EQ(truncateToInteger(toExtended(c.value)), c.truncated) << c.value;
  }
  EXPECT_EQ(roundToInteger(Extended{~std::uint64_t{0}, 63, false}), ~std::uint64_t{0});
}

// The writer's tie rule, through the integer path whatever path the build uses.
TEST(ExtendedIntegers, NumberWriterTies) {
  const auto scaled = [](double v, double scale) {
    return roundToInteger(multiply(toExtended(v), toExtended(scale)));
  };
  EXPECT_EQ(scaled(2.9936585, 1e6), 2993658u);  // within 2^-64 of the tie: a tie
  EXPECT_EQ(scaled(0.0078125, 1e6), 7812u);     // an exact tie, to even
  EXPECT_EQ(scaled(0.25, 10), 2u);              // 2.5 to even
  EXPECT_EQ(scaled(0.35, 10), 3u);  // the double lies below 0.35, and stays below in 64 bits
  EXPECT_EQ(scaled(0.05, 10), 1u);  // the double lies above 0.05
}

TEST(ExtendedSigns, ZerosAndCancellation) {
  const Extended one = toExtended(1), minusZero = toExtended(-0.0), zero = toExtended(0.0);
  EXPECT_FALSE(std::signbit(toDouble(subtract(one, one))));
  EXPECT_TRUE(std::signbit(toDouble(add(minusZero, minusZero))));
  EXPECT_FALSE(std::signbit(toDouble(add(minusZero, zero))));
  EXPECT_FALSE(std::signbit(toDouble(subtract(minusZero, minusZero))));
  EXPECT_TRUE(std::signbit(toDouble(subtract(minusZero, zero))));
  EXPECT_TRUE(std::signbit(toDouble(multiply(minusZero, one))));
  EXPECT_TRUE(std::signbit(toDouble(divide(zero, toExtended(-3)))));
  // 1 - (1 - 2^-64): all but the last bit cancel.
  const Extended almostOne{~std::uint64_t{0}, -1, false};
  EXPECT_EQ(toDouble(subtract(one, almostOne)), 0x1p-64);
}

// Bits of an addend shifted out past the 128 the sum keeps still decide a tie: 1 - (1 +
// 2^-63) · 2^-65 lies just below the midpoint 1 - 2^-65, so it rounds down to 1 - 2^-64;
// without them it would be the midpoint itself, and round up, to even, to 1.
TEST(ExtendedSigns, BitsShiftedOutStillDecideATie) {
  const Extended one = toExtended(1);
  const Extended tiny{(std::uint64_t{1} << 63) | 1, -65, false};
  const Extended difference = subtract(one, tiny);
  EXPECT_EQ(difference.sig, ~std::uint64_t{0});
  EXPECT_EQ(difference.exp, -1);
}

// The dose that a reduction would take to exactly zero keeps 2^-60 of itself.
TEST(ExtendedPlan, ReductionToZeroLeavesARemainder) {
  const Extended perWeek = multiply(toExtended(720.0), toExtended(14.0));
  const double dose = toDouble(subtract(toExtended(1), multiply(perWeek, toExtended(1.0 / 10080))));
  EXPECT_EQ(dose, 0x1p-60);
}

#if defined(__x86_64__) && LDBL_MANT_DIG == 64  // i386 may keep a double in x87 registers
// The x87 computes the same operations in hardware: random operands by the million.
long double toLong(Extended x) {
  long double v = 0;
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x.sig, 8);
  const std::uint16_t top =
      static_cast<std::uint16_t>((x.negative ? 0x8000 : 0) | (x.sig == 0 ? 0 : x.exp + 16383));
  std::memcpy(bytes + 8, &top, 2);
  std::memcpy(&v, bytes, sizeof bytes);
  return v;
}

Extended fromLong(long double v) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &v, sizeof bytes);
  Extended x;
  std::uint16_t top;
  std::memcpy(&x.sig, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  x.negative = (top & 0x8000) != 0;
  x.exp = (top & 0x7FFF) - 16383;
  if (x.sig == 0) x.exp = 0;
  return x;
}

TEST(ExtendedAgainstX87, RandomOperations) {
  std::mt19937_64 random(2026);
  auto operand = [&](int kind) {
    if (kind == 0) {  // a double of any exponent, subnormals included
      double d;
      do {
        const std::uint64_t bits = random();
        d = std::bit_cast<double>(bits);
      } while (!std::isfinite(d));
      return toExtended(d);
    }
    if (kind == 1) {  // an everyday double
      return toExtended(std::uniform_real_distribution<double>(-1000, 1000)(random));
    }
    // A full 64-bit significand within a range the x87 holds without subnormals.
    return Extended{random() | (std::uint64_t{1} << 63),
                    static_cast<std::int32_t>(random() % 4000) - 2000, (random() & 1) != 0};
  };
  for (int i = 0; i < 1000000; ++i) {
    const Extended a = operand(i % 3), b = operand((i / 3) % 3);
    const long double la = toLong(a), lb = toLong(b);
    const Extended results[] = {add(a, b), subtract(a, b), multiply(a, b),
                                b.sig != 0 ? divide(a, b) : a};
    const long double expected[] = {la + lb, la - lb, la * lb, b.sig != 0 ? la / lb : la};
    for (int k = 0; k < 4; ++k) {
      ASSERT_TRUE(sameBits(results[k], fromLong(expected[k])))
          << show(a) << " op" << k << ' ' << show(b) << ": " << show(results[k]) << " vs "
          << show(fromLong(expected[k]));
      const double d = static_cast<double>(expected[k]);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(toDouble(results[k])), std::bit_cast<std::uint64_t>(d))
          << show(a) << " op" << k << ' ' << show(b);
    }
  }
}
#endif

}  // namespace
}  // namespace taper
