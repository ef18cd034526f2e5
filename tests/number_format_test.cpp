#include "arithmetic/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string_view>

namespace taper {
namespace {

std::string fixed(double value, int decimals) {
  char text[kMaxNumberLength + 1];
  return std::string(text, decimals == 1 ? writeFixed<1>(text, value) : writeFixed<6>(text, value));
}

struct FixedCase {
  double value;
  int decimals;
  const char* expected;
  friend void PrintTo(const FixedCase& c, std::ostream* os) {
    // Short enough for a test's name: a number of hundreds of digits is cut.
    const std::string_view text = c.expected;
    if (text.size() > 24) {
      *os << text.substr(0, 12) << "..." << text.size() << "chars";
    } else {
      *os << text;
    }
    *os << " with " << c.decimals << " decimals";
  }
};

class FixedTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedTest, Digits) {
  const FixedCase& c = GetParam();
  EXPECT_EQ(fixed(c.value, c.decimals), c.expected) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Plain, FixedTest,
                         ::testing::Values(FixedCase{0, 6, "0.000000"}, FixedCase{1, 6, "1.000000"},
                                           FixedCase{0.5, 6, "0.500000"},
                                           FixedCase{27.0 / 28, 6, "0.964286"},
                                           FixedCase{1.0 / 14, 6, "0.071429"},
                                           FixedCase{720, 6, "720.000000"}));

INSTANTIATE_TEST_SUITE_P(
    RoundToEven, FixedTest,
    ::testing::Values(FixedCase{0.0078125, 6, "0.007812"},  // exact tie, even below
                      FixedCase{0.0234375, 6, "0.023438"},  // exact tie, even above
                      FixedCase{0.25, 1, "0.2"}, FixedCase{0.75, 1, "0.8"},
                      // Not a tie in double, but one once scaled to 64 bits of significand.
                      FixedCase{2.9936585, 6, "2.993658"}));

INSTANTIATE_TEST_SUITE_P(Carrying, FixedTest,
                         ::testing::Values(FixedCase{0.9999999999, 6, "1.000000"},
                                           FixedCase{99.99999999, 6, "100.000000"},
                                           FixedCase{9.96, 1, "10.0"}));

INSTANTIATE_TEST_SUITE_P(Negative, FixedTest,
                         ::testing::Values(FixedCase{-0.0, 6, "-0.000000"},
                                           FixedCase{-0.0, 1, "-0.0"},
                                           FixedCase{-1e-9, 6, "-0.000000"},
                                           FixedCase{-0.25, 6, "-0.250000"},
                                           FixedCase{-1.5, 1, "-1.5"}));

// Week totals: a count of halves times 0.5.
INSTANTIATE_TEST_SUITE_P(WeekTotals, FixedTest,
                         ::testing::Values(FixedCase{7 * 0.5, 1, "3.5"},
                                           FixedCase{4 * 0.5, 1, "2.0"},
                                           FixedCase{0 * 0.5, 1, "0.0"},
                                           FixedCase{INT_MAX * 0.5, 1, "1073741823.5"}));

INSTANTIATE_TEST_SUITE_P(NearTenToThe13, FixedTest,
                         ::testing::Values(FixedCase{9999999999999.998, 6, "9999999999999.998047"},
                                           FixedCase{1e13, 6, "10000000000000.000000"},
                                           FixedCase{123456789012.5, 6, "123456789012.500000"},
                                           FixedCase{-9999999999999.998, 6,
                                                     "-9999999999999.998047"},
                                           FixedCase{1e20, 1, "100000000000000000000.0"}));

// From 10^13 on the digits are the exact value's, correctly rounded, ties to even, from the
// standard library's to_chars: the same on every C library.
INSTANTIATE_TEST_SUITE_P(
    ExactLargeDigits, FixedTest,
    ::testing::Values(FixedCase{1e13 + 4 * 0x1p-9, 6, "10000000000000.007812"},  // a tie
                      FixedCase{1e13 + 0.25, 1, "10000000000000.2"},
                      FixedCase{1e13 + 0.75, 1, "10000000000000.8"},
                      FixedCase{0x1p53 + 2, 6, "9007199254740994.000000"},
                      FixedCase{-0x1p53, 1, "-9007199254740992.0"},
                      FixedCase{1e300, 1,
                                "1000000000000000052504760255204420248704468581108159154915854115"
                                "5118024579889081957863713750804478640437044438328838781769425232"
                                "3536043057564479218478670698284838720092657580373783023379478809"
                                "0059368953234970799945081119038967640880074652742780142494579258"
                                "788820056842838115669472196386865459400540160.0"}));

TEST(Fixed, LargestReductionsFitTheRoom) {
  // A reduction typed as large as a double goes: 309 digits before the point.
  EXPECT_EQ(fixed(std::numeric_limits<double>::max(), 6).size(), 309u + 7u);
  EXPECT_EQ(fixed(-std::numeric_limits<double>::max(), 6).size(), 1u + 309u + 7u);
}

TEST(Fixed, EverySixDecimals) {
  // The six decimals of a dose: every one of them, checked.
  char expected[8], written[8];
  for (std::uint32_t n = 0; n < 1000000; ++n) {
    std::snprintf(expected, sizeof expected, "%06u", n);
    number_detail::writeDecimals<6>(written, n);
    ASSERT_EQ(std::string_view(written, 6), std::string_view(expected, 6)) << n;
  }
}

TEST(Int, Digits) {
  std::string out;
  for (long long v : {0LL, 7LL, -7LL, 1440LL, static_cast<long long>(INT_MAX), LLONG_MIN}) {
    char text[kMaxNumberLength + 1];
    out.append(text, writeInt(text, v));
    out += ' ';
  }
  EXPECT_EQ(out, "0 7 -7 1440 2147483647 -9223372036854775808 ");
}

}  // namespace
}  // namespace taper

namespace taper {
namespace {

// A number of up to 128 bits, as two words.
struct Wide {
  std::uint64_t hi = 0, lo = 0;
};

int bitLength(Wide n) {
  return n.hi != 0 ? 128 - std::countl_zero(n.hi) : 64 - std::countl_zero(n.lo);
}

// n / 2^shift rounded to nearest, ties to even, for shift 1 ... 127.
Wide shiftRounded(Wide n, int shift) {
  const auto bit = [&n](int i) -> unsigned {  // bit i of n
    return static_cast<unsigned>((i < 64 ? n.lo >> i : n.hi >> (i - 64)) & 1);
  };
  bool below = false;  // any bit under the half's
  for (int i = 0; i < shift - 1; ++i) below = below || bit(i) != 0;
  const bool half = bit(shift - 1) != 0;
  Wide kept = shift < 64 ? Wide{n.hi >> shift, (n.lo >> shift) | (n.hi << (64 - shift))}
                         : Wide{0, n.hi >> (shift - 64)};
  if (half && (below || (kept.lo & 1) != 0)) {
    kept.hi += ++kept.lo == 0 ? 1 : 0;
  }
  return kept;
}

// value · 10^decimals with a 64-bit significand, rounded to an integer, ties to even, worked
// out here on whole numbers, apart from the program's arithmetic: the magnitude is m · 2^e
// exactly, its product with the scale an integer of at most 73 bits times 2^e.
std::uint64_t scaledByDefinition(double magnitude, std::uint32_t scale) {
  int e = 0;
  const double fraction = std::frexp(magnitude, &e);
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));  // exact
  e -= 53;
  const std::uint64_t low = (m & 0xFFFFFFFF) * scale, high = (m >> 32) * scale;
  Wide product{high >> 32, low + (high << 32)};
  product.hi += product.lo < low ? 1 : 0;
  // To 64 significant bits.
  if (const int extra = bitLength(product) - 64; extra > 0) {
    product = shiftRounded(product, extra);
    e += extra;
    if (bitLength(product) > 64) product = shiftRounded(product, 1), ++e;  // a carry
  }
  // Then to an integer.
  if (e >= 0) return product.lo << e;  // below 2^64, as the callers' values keep it
  if (e <= -128) return 0;
  return shiftRounded(product, -e).lo;
}

// The digits by their definition, split at the point. On x86-64 the x87 computes the same
// scaled integer in hardware, and the two must agree.
std::string byDefinition(double value, int decimals) {
  std::uint32_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const std::uint64_t n = scaledByDefinition(std::fabs(value), scale);
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
  const long double scaled = std::fabs(static_cast<long double>(value)) * scale;
  EXPECT_EQ(n, static_cast<std::uint64_t>(std::nearbyint(scaled))) << value;
#endif
  std::string digits = std::to_string(n);
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    digits = std::string(static_cast<std::size_t>(decimals) + 1 - digits.size(), '0') + digits;
  }
  const std::size_t point = digits.size() - static_cast<std::size_t>(decimals);
  // Appended, not "-" + ...: GCC 12 warns of an overlap in that insert that cannot happen.
  std::string text = std::signbit(value) ? "-" : "";
  text += digits.substr(0, point);
  text += '.';
  text += digits.substr(point);
  return text;
}

TEST(Fixed, MatchesTheExtendedPrecisionDefinition) {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> exponent(-12, 13);
  std::uniform_int_distribution<long long> units(0, 9'999'999'999'999LL);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    // Random magnitudes, and values next to a tie at the last printed decimal.
    const double wide = std::pow(10.0, exponent(random)) * (i % 2 == 0 ? 1 : -1);
    const double nearTie = (static_cast<double>(units(random) % 100'000'000) + 0.5) / 1e6;
    for (double v : {wide, nearTie, std::nextafter(nearTie, 0.0), std::nextafter(nearTie, 1e9)}) {
      if (std::fabs(v) >= 1e13) continue;
      ASSERT_EQ(fixed(v, 6), byDefinition(v, 6)) << std::hexfloat << v;
      ASSERT_EQ(fixed(v / 1e5, 1), byDefinition(v / 1e5, 1)) << std::hexfloat << v / 1e5;
      ++checked;
    }
  }
  EXPECT_GT(checked, 700000);
}

}  // namespace
}  // namespace taper
