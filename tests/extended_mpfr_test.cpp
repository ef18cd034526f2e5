// The integer 64-bit-significand arithmetic against MPFR: precision 64, round to nearest,
// then mpfr_get_d. Random operands, and operands built to land on and next to the ties of
// the 64-bit rounding and of the rounding to double after it. With TAPER_WRITE_EXTENDED_CASES
// set to a path, also writes the table of hard cases the other processors are tested with.
#include <cstdint>
// (stdint.h before mpfr.h gives the intmax_t functions.)
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/extended_float.h"
#include "extended_cases.h"

namespace taper {
namespace {

class Number {
 public:
  explicit Number(mpfr_prec_t precision = 64) { mpfr_init2(v_, precision); }
  ~Number() { mpfr_clear(v_); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

void set(mpfr_ptr m, Extended x) {
  mpfr_set_uj_2exp(m, x.sig, x.exp - 63, MPFR_RNDN);  // exact: 64 bits
  if (x.negative) mpfr_neg(m, m, MPFR_RNDN);
}

Extended get(mpfr_ptr m) {
  Extended x;
  x.negative = mpfr_signbit(m) != 0;
  if (mpfr_zero_p(m)) return x;
  mpz_t z;
  mpz_init(z);
  const mpfr_exp_t e = mpfr_get_z_2exp(z, m);
  mpz_abs(z, z);
  // A 64-bit precision value has a 64-bit mantissa.
  x.sig = static_cast<std::uint64_t>(mpz_getlimbn(z, 0));
  if (sizeof(mp_limb_t) == 4) x.sig |= static_cast<std::uint64_t>(mpz_getlimbn(z, 1)) << 32;
  mpz_clear(z);
  x.exp = static_cast<std::int32_t>(e + 63);
  return x;
}

int operate(char op, mpfr_ptr r, mpfr_ptr a, mpfr_ptr b) {
  switch (op) {
    case '+':
      return mpfr_add(r, a, b, MPFR_RNDN);
    case '-':
      return mpfr_sub(r, a, b, MPFR_RNDN);
    case '*':
      return mpfr_mul(r, a, b, MPFR_RNDN);
    case '/':
      return mpfr_div(r, a, b, MPFR_RNDN);
    default:
      return mpfr_set(r, a, MPFR_RNDN);
  }
}

struct Reference {
  Extended result;
  std::uint64_t doubleBits;
  bool nearTie64;      // the exact result lies within 2^-10 of its last place from a tie
  bool nearTieDouble;  // the 64-bit result lies on or next to a tie of the double rounding
};

Reference reference(char op, Extended a, Extended b) {
  Number ma, mb, r, wide(320);
  set(ma.get(), a);
  set(mb.get(), b);
  operate(op, r.get(), ma.get(), mb.get());
  Reference ref;
  ref.result = get(r.get());
  ref.doubleBits = std::bit_cast<std::uint64_t>(mpfr_get_d(r.get(), MPFR_RNDN));
  // Where the exact result lies against the 64-bit tie: its bits 65 ... 75.
  operate(op, wide.get(), ma.get(), mb.get());
  if (!mpfr_zero_p(wide.get())) {
    Number low(320);
    mpfr_mul_2si(low.get(), wide.get(), 63 - static_cast<long>(mpfr_get_exp(wide.get())) + 1,
                 MPFR_RNDN);
    mpfr_abs(low.get(), low.get(), MPFR_RNDN);
    mpfr_frac(low.get(), low.get(), MPFR_RNDN);  // the part below the 64th bit, in [0, 1)
    const double fraction = mpfr_get_d(low.get(), MPFR_RNDN);
    ref.nearTie64 = std::fabs(fraction - 0.5) < 0x1p-10;
  }
  const unsigned low11 = static_cast<unsigned>(ref.result.sig & 0x7FF);
  ref.nearTieDouble = ref.result.sig != 0 && low11 >= 0x3FF && low11 <= 0x401;
  return ref;
}

bool sameBits(Extended a, Extended b) {
  return a.sig == b.sig && a.negative == b.negative && (a.sig == 0 || a.exp == b.exp);
}

std::string literal(Extended x) {
  char text[64];
  std::snprintf(text, sizeof text, "{0x%016llxu, %d, %s}", static_cast<unsigned long long>(x.sig),
                static_cast<int>(x.exp), x.negative ? "true" : "false");
  return text;
}

// Operands of every kind the generators below make, from one seeded source.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  bool coin() { return (random_() & 1) != 0; }
  int between(int low, int high) {
    return low + static_cast<int>(random_() % static_cast<std::uint64_t>(high - low + 1));
  }

  Extended anyDouble() {
    double d;
    do {
      d = std::bit_cast<double>(random_());
    } while (!std::isfinite(d));
    return toExtended(d);
  }
  Extended everyday() {
    return toExtended(std::uniform_real_distribution<double>(-1000, 1000)(random_));
  }
  Extended full(int lowExp, int highExp) {
    return {random_() | (std::uint64_t{1} << 63), between(lowExp, highExp), coin()};
  }
  // A significand with few bits set: products and sums of such land on exact ties.
  Extended sparse(int lowExp, int highExp) {
    std::uint64_t sig = std::uint64_t{1} << 63;
    for (int k = between(0, 3); k > 0; --k) sig |= std::uint64_t{1} << between(0, 62);
    return {sig, between(lowExp, highExp), coin()};
  }
  // Significand ending in the double's tie pattern, or next to it.
  Extended doubleTie(int lowExp, int highExp) {
    Extended x = full(lowExp, highExp);
    x.sig = (x.sig & ~std::uint64_t{0x7FF}) | static_cast<std::uint64_t>(0x3FF + between(0, 2));
    return x;
  }
  // A value `distance` binades below `a`, of either sign, its significand sparse or full.
  Extended below(Extended a, int distance) {
    Extended b = coin() ? sparse(0, 0) : full(0, 0);
    if (between(0, 3) == 0) b.sig = std::uint64_t{1} << 63;  // exactly half a last place
    b.exp = a.exp - distance;
    return b;
  }

 private:
  std::mt19937_64 random_;
};

// A pair aimed at the hard cases of `op`; `k` picks the kind.
std::pair<Extended, Extended> hardPair(Operands& o, char op, int k) {
  switch (k % 8) {
    case 0:
      return {o.anyDouble(), o.anyDouble()};
    case 1:
      return {o.everyday(), o.everyday()};
    case 2:
      return {o.sparse(-40, 40), o.sparse(-40, 40)};
    case 3: {  // alignment edges of a sum; far below the double range for products
      const Extended a = op == '*' || op == '/' ? o.full(-1100, -1000) : o.full(-60, 60);
      const int distances[] = {0, 1, 2, 11, 53, 63, 64, 65, 66, 127, 128, 129, 200};
      return {a,
              op == '*' || op == '/' ? o.full(-40, 40) : o.below(a, distances[o.between(0, 12)])};
    }
    case 4: {  // the double's tie, and something tiny that may or may not move it
      const Extended a = o.doubleTie(-1080, 1030);
      return {a, op == '*' || op == '/'
                     ? Extended{std::uint64_t{1} << 63, o.between(-1, 1), o.coin()}
                     : o.below(a, o.between(64, 140))};
    }
    case 5: {  // cancellation: nearly equal values
      Extended a = o.full(-20, 20), b = a;
      b.sig -= static_cast<std::uint64_t>(o.between(-1000, 1000)) | 1;
      b.sig |= std::uint64_t{1} << 63;
      b.negative = op == '+' ? !a.negative : a.negative;
      return {a, b};
    }
    case 6:  // the double range's ends
      return {o.full(1000, 1030), o.full(-5, 5)};
    default:
      return {o.full(-16000, 16000), o.full(-200, 200)};
  }
}

TEST(ExtendedAgainstMpfr, RandomAndAimedOperands) {
  Operands o(20261213);
  const char ops[] = {'+', '-', '*', '/'};
  int ties64 = 0, tiesDouble = 0;
  for (int i = 0; i < 800000; ++i) {
    const char op = ops[i % 4];
    auto [a, b] = hardPair(o, op, i / 4);
    if (op == '/' && b.sig == 0) continue;
    const Reference ref = reference(op, a, b);
    ties64 += ref.nearTie64;
    tiesDouble += ref.nearTieDouble;
    const Extended got = applyOperation(op, a, b);
    ASSERT_TRUE(sameBits(got, ref.result)) << literal(a) << ' ' << op << ' ' << literal(b) << ": "
                                           << literal(got) << " vs " << literal(ref.result);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(toDouble(got)), ref.doubleBits)
        << literal(a) << ' ' << op << ' ' << literal(b);
  }
  // The aimed operands did reach the hard cases.
  EXPECT_GT(ties64, 5000);
  EXPECT_GT(tiesDouble, 10000);
}

// The table the other processors use is MPFR's, row by row.
TEST(ExtendedAgainstMpfr, TheTableIsMpfrs) {
  for (const ExtendedCase& c : kExtendedCases) {
    const Reference ref = reference(c.op, c.a, c.b);
    ASSERT_TRUE(sameBits(ref.result, c.result))
        << literal(c.a) << ' ' << c.op << ' ' << literal(c.b);
    ASSERT_EQ(ref.doubleBits, c.doubleBits) << literal(c.a) << ' ' << c.op << ' ' << literal(c.b);
  }
}

// Writes the table: for each operation the first cases of each hard kind, and the
// conversion to double of values at the subnormal and overflow edges.
TEST(ExtendedAgainstMpfr, WriteTable) {
  const char* path = std::getenv("TAPER_WRITE_EXTENDED_CASES");
  if (path == nullptr) GTEST_SKIP() << "TAPER_WRITE_EXTENDED_CASES not set";
  std::FILE* out = std::fopen(path, "w");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "// Written by extended_mpfr_test (TAPER_WRITE_EXTENDED_CASES).\n");
  const auto row = [&](char op, Extended a, Extended b) {
    const Reference ref = reference(op, a, b);
    std::fprintf(out, "{'%c', %s, %s, %s, 0x%016llxu},\n", op, literal(a).c_str(),
                 literal(b).c_str(), literal(ref.result).c_str(),
                 static_cast<unsigned long long>(ref.doubleBits));
  };
  Operands o(42);
  for (char op : {'+', '-', '*', '/'}) {
    int ties64 = 0, tiesDouble = 0, plain = 0;
    for (int i = 0; ties64 < 120 || tiesDouble < 120 || plain < 60; ++i) {
      auto [a, b] = hardPair(o, op, i);
      if (op == '/' && b.sig == 0) continue;
      const Reference ref = reference(op, a, b);
      if (ref.nearTie64 && ties64 < 120) {
        ++ties64;
      } else if (ref.nearTieDouble && tiesDouble < 120) {
        ++tiesDouble;
      } else if (plain < 60 && i % 16 == 0) {
        ++plain;
      } else {
        continue;
      }
      row(op, a, b);
    }
  }
  for (int exp = -1080; exp <= -1018; ++exp) {
    // The last place of a subnormal result lies higher in the significand.
    const int shift = exp >= -1022 ? 11 : std::min(11 + (-1022 - exp), 63);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    for (int k = 0; k < 3; ++k) {
      Extended x = o.full(exp, exp);
      x.sig = (x.sig & ~((half << 1) - 1)) | (half + static_cast<std::uint64_t>(k) - 1);
      x.sig |= std::uint64_t{1} << 63;
      row('d', x, {});
    }
    row('d', o.doubleTie(exp, exp), {});
  }
  for (int exp = 1020; exp <= 1025; ++exp) {
    row('d', {~std::uint64_t{0}, exp, o.coin()}, {});
    row('d', {~std::uint64_t{0} << 10, exp, o.coin()}, {});
    row('d', {~std::uint64_t{0} << 11, exp, o.coin()}, {});
  }
  std::fclose(out);
}

}  // namespace
}  // namespace taper
