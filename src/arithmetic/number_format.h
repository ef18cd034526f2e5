// Numbers as the report writes them: classic locale, no grouping.
#pragma once

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arithmetic/double_rounding.h"

namespace taper {

namespace exact {

/// magnitude · scale rounded to 64 bits, then to an integer, ties to even, in the integer
/// arithmetic of extended_float.h; for a product from 0 to below 2^64.
TAPER_COLD std::uint64_t roundedProduct(double magnitude, double scale);

}  // namespace exact

/// exact::roundedProduct, the same integer.
inline std::uint64_t roundedProduct(double magnitude, double scale) {
  if constexpr (kDoubleFastPath) {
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
  }
  return exact::roundedProduct(magnitude, scale);
}

/// The most bytes writeFixed and writeInt produce (-DBL_MAX with six decimals takes 317).
inline constexpr int kMaxNumberLength = 330;
/// The bytes past the end it returns that writeFixed may overwrite in passing (its digits
/// go three at a time in four-byte stores): a writer puts text there, or leaves room.
inline constexpr std::size_t kNumberSpill = 1;

/// Writes `value` in decimal, with a minus if negative, and returns the end.
char* writeInt(char* out, long long value);

/// "00" ... "99", two characters each.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// Writes `value` (0 ... 99) as two digits and returns the end.
inline char* writeTwoDigits(char* out, int value) {
  std::memcpy(out, kDigitPairs + 2 * value, 2);
  return out + 2;
}

namespace number_detail {

inline constexpr std::uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

/// "000" ... "999", three characters each, in four bytes.
inline constexpr auto kDigitTriples = [] {
  std::array<std::array<char, 4>, 1000> triples{};
  for (std::size_t i = 0; i < triples.size(); ++i) {
    triples[i] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                  static_cast<char>('0' + i % 10), 0};
  }
  return triples;
}();

/// Writes exactly `Count` digits of `n` (below 10^Count, zero-padded) and returns the end.
/// Front to back, a group of three at a time as one four-byte copy, whose fourth byte the
/// next group overwrites: from three digits on, the byte after the end is overwritten too.
template <int Count>
char* writeDecimals(char* out, std::uint32_t n) {
  constexpr int kLead = Count % 3;
  std::uint32_t divisor = kPowersOfTen[Count - kLead];
  if constexpr (kLead == 2) out = writeTwoDigits(out, static_cast<int>(n / divisor));
  if constexpr (kLead == 1) *out++ = static_cast<char>('0' + n / divisor);
  for (int i = kLead; i < Count; i += 3) {
    n %= divisor;
    divisor /= 1000;
    std::memcpy(out, kDigitTriples[n / divisor].data(), 4);
    out += 3;
  }
  return out;
}

/// Writes a non-negative integer and returns the end.
inline char* writeUnsigned(char* out, std::uint64_t n) {
  // Doses and counts are mostly below 100.
  if (n < 10) {
    *out = static_cast<char>('0' + n);
    return out + 1;
  }
  if (n < 100) return writeTwoDigits(out, static_cast<int>(n));
  return std::to_chars(out, out + kMaxNumberLength, n).ptr;
}

/// writeFixed for what its integer path leaves: finite values from 10^13 on.
char* writeFixedLarge(char* out, double value, int decimals);

}  // namespace number_detail

/// Writes the finite `value` in fixed notation with `Decimals` digits after the point and
/// returns the end: 1 for a week's tablets, 6 for a dose or a reduction in the report, 2 or 3
/// for a dose in the calendar. A negative value, negative zero included, gets a minus. Below
/// 10^13 the digits are those of value · 10^Decimals rounded to a 64-bit significand and then
/// to an integer, ties to even, so 0.0078125 gives 0.007812 with six decimals. From there on,
/// where that product would not fit 64 bits, they are the exact value's, correctly rounded,
/// ties to even.
template <int Decimals>
inline char* writeFixed(char* out, double value) {
  static_assert(Decimals == 1 || Decimals == 2 || Decimals == 3 || Decimals == 6,
                "the decimals written");
  assert(std::isfinite(value));  // the dialogue takes no infinity, the plan makes none
  constexpr std::uint64_t kScale = number_detail::kPowersOfTen[Decimals];
  // Below it, value · 10^Decimals stays under 10^19 < 2^64.
  constexpr double kLimit = 1e13;
  const double magnitude = std::fabs(value);
  if (!(magnitude < kLimit)) return number_detail::writeFixedLarge(out, value, Decimals);
  if (std::signbit(value)) *out++ = '-';

  const std::uint64_t n = roundedProduct(magnitude, static_cast<double>(kScale));
  out = number_detail::writeUnsigned(out, n / kScale);
  *out++ = '.';
  // The decimals fit 32 bits, whose arithmetic is the cheaper.
  return number_detail::writeDecimals<Decimals>(out, static_cast<std::uint32_t>(n % kScale));
}

}  // namespace taper
