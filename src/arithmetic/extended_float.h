// Binary floating point with a 64-bit significand (the precision of the x87's extended
// format), computed on integers, so that every processor and compiler gives the same bits:
// no long double, no rounding modes, nothing the compiler may evaluate more precisely or
// fuse. Each operation forms its exact result (or enough of it) and hands it to one
// rounding routine to 64 bits (roundPack); the conversions out that round, to double and
// to the nearest integer, share one of their own (shiftRightRounded). Both round to
// nearest, ties to even.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <utility>

namespace taper {

/// A finite value with a 64-bit significand: (-1)^negative · sig · 2^(exp - 63), with the
/// top bit of `sig` set, or a zero (sig == 0). The exponent's range is far wider than any
/// result here needs, so no operation overflows or underflows in this format.
struct Extended {
  std::uint64_t sig = 0;
  std::int32_t exp = 0;
  bool negative = false;
};

namespace extended_detail {

/// The 128-bit product of two 64-bit integers, from 32-bit halves; the fallback where
/// the compiler has no 128-bit integer, tested against it where it has.
inline void multiplyPortable(std::uint64_t a, std::uint64_t b, std::uint64_t& hi,
                             std::uint64_t& lo) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // The middle column: at most 3 · (2^32 - 1), no overflow.
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  lo = (middle << 32) | (p00 & 0xFFFFFFFFu);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

inline void multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
#ifdef __SIZEOF_INT128__
  __extension__ using U128 = unsigned __int128;
  const U128 p = static_cast<U128>(a) * b;
  hi = static_cast<std::uint64_t>(p >> 64);
  lo = static_cast<std::uint64_t>(p);
#else
  multiplyPortable(a, b, hi, lo);
#endif
}

/// (hi · 2^64 + lo) / v for hi < v and v's top bit set: the quotient (below 2^64) and the
/// remainder. Two steps of 64-by-32-bit division (Knuth's algorithm D, as in Hacker's
/// Delight), so that no 128-bit division is needed.
inline std::uint64_t divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t v,
                            std::uint64_t& remainder) {
  assert(hi < v && (v >> 63) == 1);
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  const std::uint64_t v1 = v >> 32, v0 = v & 0xFFFFFFFFu;
  const std::uint64_t u1 = lo >> 32, u0 = lo & 0xFFFFFFFFu;

  // Step 1: the high 32 bits of the quotient; the estimate is at most 2 too large.
  std::uint64_t q1 = hi / v1;
  std::uint64_t rhat = hi - q1 * v1;
  while (q1 >= kBase || q1 * v0 > ((rhat << 32) | u1)) {
    --q1;
    rhat += v1;
    if (rhat >= kBase) break;
  }
  const std::uint64_t partial = (hi << 32) + u1 - q1 * v;  // below v: fits 64 bits

  // Step 2: the low 32 bits.
  std::uint64_t q0 = partial / v1;
  rhat = partial - q0 * v1;
  while (q0 >= kBase || q0 * v0 > ((rhat << 32) | u0)) {
    --q0;
    rhat += v1;
    if (rhat >= kBase) break;
  }
  remainder = (partial << 32) + u0 - q0 * v;
  return (q1 << 32) | q0;
}

/// Rounds hi · 2^64 + lo (hi's top bit set) to its top 64 bits, ties to even: the value
/// (-1)^negative · (hi · 2^64 + lo) · 2^(exp - 127).
inline Extended roundPack(bool negative, std::int32_t exp, std::uint64_t hi, std::uint64_t lo) {
  assert((hi >> 63) == 1);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  const bool roundUp = lo > kHalf || (lo == kHalf && (hi & 1) != 0);
  if (roundUp && ++hi == 0) {  // carried out of the significand: 1.000... one binade up
    hi = kHalf;
    ++exp;
  }
  return {hi, exp, negative};
}

/// sig · 2^64 shifted right by `distance` (0 or more) as the 128-bit hi · 2^64 + lo, the
/// bits shifted out "jammed" into the lowest one, so that rounding still sees them.
inline void shiftRightJam(std::uint64_t sig, std::int64_t distance, std::uint64_t& hi,
                          std::uint64_t& lo) {
  if (distance == 0) {
    hi = sig, lo = 0;
  } else if (distance < 64) {
    hi = sig >> distance, lo = sig << (64 - distance);
  } else if (distance == 64) {
    hi = 0, lo = sig;
  } else if (distance < 128) {
    const int shift = static_cast<int>(distance - 64);
    const std::uint64_t jam = (sig << (64 - shift)) != 0 ? 1 : 0;
    hi = 0, lo = (sig >> shift) | jam;
  } else {
    hi = 0, lo = sig != 0 ? 1 : 0;
  }
}

/// sig / 2^shift for shift 1 ... 64, rounded to nearest, ties to even.
inline std::uint64_t shiftRightRounded(std::uint64_t sig, int shift) {
  assert(shift >= 1 && shift <= 64);
  if (shift == 64) {
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    return sig > kHalf ? 1 : 0;  // the tie goes to the even 0
  }
  const std::uint64_t kept = sig >> shift;
  const std::uint64_t rest = sig & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return kept + (rest > half || (rest == half && (kept & 1) != 0) ? 1 : 0);
}

}  // namespace extended_detail

/// `value` exactly. Expects a finite value.
constexpr Extended toExtended(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  assert(((bits >> 52) & 0x7FF) != 0x7FF);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) {
    if (fraction == 0) return {0, 0, negative};
    // Subnormal: fraction · 2^-1074, normalised.
    const int shift = std::countl_zero(fraction);
    return {fraction << shift, -1011 - shift, negative};
  }
  return {(fraction | (std::uint64_t{1} << 52)) << 11, biased - 1023, negative};
}

/// a · b, rounded to 64 bits.
inline Extended multiply(Extended a, Extended b) {
  const bool negative = a.negative != b.negative;
  if (a.sig == 0 || b.sig == 0) return {0, 0, negative};
  std::uint64_t hi, lo;
  extended_detail::multiply(a.sig, b.sig, hi, lo);
  // The product of two significands lies in [2^126, 2^128).
  std::int32_t exp = a.exp + b.exp + 1;
  if ((hi >> 63) == 0) {
    hi = (hi << 1) | (lo >> 63);
    lo <<= 1;
    --exp;
  }
  return extended_detail::roundPack(negative, exp, hi, lo);
}

/// a + b, rounded to 64 bits. An exact zero sum is +0, or -0 when both are -0.
inline Extended add(Extended a, Extended b) {
  if (b.sig == 0) return a.sig != 0 ? a : Extended{0, 0, a.negative && b.negative};
  if (a.sig == 0) return b;
  // Let a be the larger in magnitude.
  if (a.exp < b.exp || (a.exp == b.exp && a.sig < b.sig)) std::swap(a, b);
  const std::int64_t distance = static_cast<std::int64_t>(a.exp) - b.exp;

  // b aligned to a, as a 128-bit number whose top word lines up with a's significand.
  std::uint64_t bHi, bLo;
  extended_detail::shiftRightJam(b.sig, distance, bHi, bLo);

  std::uint64_t hi, lo;
  std::int32_t exp = a.exp;
  if (a.negative == b.negative) {
    lo = bLo;  // a's low word is 0
    hi = a.sig + bHi;
    if (hi < a.sig) {
      // Carried out: one place to the right, keeping the lost bit in the sticky one.
      lo = (lo >> 1) | (lo & 1) | (hi << 63);
      hi = (hi >> 1) | (std::uint64_t{1} << 63);
      ++exp;
    }
  } else {
    lo = 0 - bLo;
    hi = a.sig - bHi - (bLo != 0 ? 1 : 0);
    if (hi == 0 && lo == 0) return {0, 0, false};  // x - x is +0
    // Cancellation: normalise so that the top bit is set again.
    const int shift = hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(lo);
    if (shift >= 64) {
      hi = lo << (shift - 64);
      lo = 0;
    } else if (shift > 0) {
      hi = (hi << shift) | (lo >> (64 - shift));
      lo <<= shift;
    }
    exp -= shift;
  }
  return extended_detail::roundPack(a.negative, exp, hi, lo);
}

inline Extended negate(Extended a) {
  a.negative = !a.negative;
  return a;
}

inline Extended subtract(Extended a, Extended b) {
  // x - x is +0 also when x is -0; add() gives that for equal magnitudes of opposite sign.
  if (a.sig == 0 && b.sig == 0) return {0, 0, a.negative && !b.negative};
  return add(a, negate(b));
}

/// a / b, rounded to 64 bits. Expects b non-zero.
inline Extended divide(Extended a, Extended b) {
  assert(b.sig != 0);
  const bool negative = a.negative != b.negative;
  if (a.sig == 0) return {0, 0, negative};
  // The quotient's 64 bits: a.sig · 2^64 / b.sig when a.sig < b.sig, else a.sig · 2^63 /
  // b.sig; both lie in [2^63, 2^64).
  std::uint64_t remainder;
  std::uint64_t q;
  std::int32_t exp;
  if (a.sig < b.sig) {
    q = extended_detail::divide(a.sig, 0, b.sig, remainder);
    exp = a.exp - b.exp - 1;
  } else {
    q = extended_detail::divide(a.sig >> 1, a.sig << 63, b.sig, remainder);
    exp = a.exp - b.exp;
  }
  // What lies below the quotient, for the rounding: the remainder against half the
  // divisor, as nothing, less than half, exactly half or more than half.
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  const std::uint64_t rest = b.sig - remainder;
  const std::uint64_t below = remainder == 0      ? 0
                              : remainder < rest  ? 1
                              : remainder == rest ? kHalf
                                                  : kHalf + 1;
  return extended_detail::roundPack(negative, exp, q, below);
}

/// `value` rounded to double, ties to even, subnormals included; beyond the double range,
/// ±infinity.
inline double toDouble(Extended value) {
  const std::uint64_t sign = value.negative ? std::uint64_t{1} << 63 : 0;
  if (value.sig == 0) return std::bit_cast<double>(sign);
  constexpr std::uint64_t kInfinity = std::uint64_t{0x7FF} << 52;
  if (value.exp > 1023) return std::bit_cast<double>(sign | kInfinity);
  // Bits of the significand below the double's last place: 11 for a normal result, more
  // for a subnormal one.
  const std::int64_t shift = value.exp >= -1022 ? 11 : 11 + (-1022 - value.exp);
  if (shift > 64) return std::bit_cast<double>(sign);  // below half the smallest subnormal
  const std::uint64_t kept = extended_detail::shiftRightRounded(value.sig, static_cast<int>(shift));
  // The significand's leading bit adds one to the biased exponent; a carry out of the
  // last place moves it up one binade, into infinity at the top.
  const std::uint64_t bits =
      value.exp >= -1022 ? (static_cast<std::uint64_t>(value.exp + 1022) << 52) + kept : kept;
  return std::bit_cast<double>(sign | (bits > kInfinity ? kInfinity : bits));
}

/// The integer part of `value`, for 0 <= value < 2^63.
inline std::uint64_t truncateToInteger(Extended value) {
  assert(!value.negative || value.sig == 0);
  if (value.sig == 0 || value.exp < 0) return 0;
  assert(value.exp < 63);
  return value.sig >> (63 - value.exp);
}

/// `value` rounded to an integer, ties to even, for 0 <= value < 2^64.
inline std::uint64_t roundToInteger(Extended value) {
  assert(!value.negative || value.sig == 0);
  if (value.sig == 0 || value.exp < -1) return 0;  // below one half
  assert(value.exp <= 63);
  if (value.exp == 63) return value.sig;
  return extended_detail::shiftRightRounded(value.sig, 63 - value.exp);
}

}  // namespace taper
