// Numbers as the report writes them: classic locale, no grouping.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "plan_arithmetic.h"

namespace taper {

/// The most bytes writeFixed and writeInt produce; `out` needs one more, for a terminator
/// (which writeFixed may overwrite in passing).
inline constexpr int kMaxNumberLength = 330;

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

/// writeFixed with `decimals` (0 ... 9) digits, appended to a string.
void appendFixed(std::string& out, double value, int decimals);
/// writeInt, appended to a string.
void appendInt(std::string& out, long long value);

namespace number_detail {

inline constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                                 100000, 1000000, 10000000, 100000000, 1000000000};

/// Writes exactly `Count` digits of `n` (the low ones, zero-padded), back to front;
/// unrolled, as the decimals of every dose go through it.
template <int Count>
void writeDigitsBackward(char* end, std::uint32_t n) {
  if constexpr (Count >= 2) {
    std::memcpy(end - 2, kDigitPairs + 2 * (n % 100), 2);
    writeDigitsBackward<Count - 2>(end - 2, n / 100);
  } else if constexpr (Count == 1) {
    end[-1] = static_cast<char>('0' + n % 10);
  }
}

/// "000" ... "999", each in four bytes.
inline constexpr auto kDigitTriples = [] {
  std::array<std::array<char, 4>, 1000> triples{};
  for (std::size_t i = 0; i < triples.size(); ++i) {
    triples[i] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                  static_cast<char>('0' + i % 10), 0};
  }
  return triples;
}();

/// Writes the six digits of `n` (below 10^6) at `out`, as two triples of four bytes: the
/// byte after the sixth digit is overwritten too.
inline void writeSixDigits(char* out, std::uint32_t n) {
  std::memcpy(out, kDigitTriples[n / 1000].data(), 4);
  std::memcpy(out + 3, kDigitTriples[n % 1000].data(), 4);
}

/// writeUnsigned from three digits on.
char* writeLongUnsigned(char* out, std::uint64_t n);

inline char* writeUnsigned(char* out, std::uint64_t n) {
  // Doses and counts are mostly below 100.
  if (n < 10) {
    *out = static_cast<char>('0' + n);
    return out + 1;
  }
  if (n < 100) return writeTwoDigits(out, static_cast<int>(n));
  return writeLongUnsigned(out, n);
}

/// Finite values too large for one 64-bit integer of digits: the exact value times
/// 10^decimals, correctly rounded (ties to even), from a big integer. Infinity and NaN
/// as "inf" and "nan", with a minus for a negative sign.
char* writeFixedLarge(char* out, double value, int decimals);

}  // namespace number_detail

/// Writes `value` in fixed notation with `Decimals` (0 ... 9) digits after the point at
/// `out` and returns the end. The digits are those of value · 10^Decimals rounded to the
/// 64-bit-significand extended format and then to an integer, ties to even; so 0.0078125
/// with six decimals gives 0.007812. A negative value, negative zero included, gets a minus.
template <int Decimals>
inline char* writeFixed(char* out, double value) {
  static_assert(Decimals >= 0 && Decimals <= 9);
  constexpr std::uint64_t kScale = number_detail::kPowersOfTen[Decimals];
  // Below these magnitudes value · 10^Decimals stays under 10^19 < 2^64, so the digits
  // come from one integer. Up to six decimals that covers 10^13, beyond any dose.
  constexpr double kLimit = Decimals <= 6 ? 1e13 : 1e10;
  // Special values and the huge, whose digits do not fit one integer.
  const double magnitude = std::fabs(value);
  if (!(magnitude < kLimit)) return number_detail::writeFixedLarge(out, value, Decimals);
  if (std::signbit(value)) *out++ = '-';

  // value · 10^Decimals rounded to the 64-bit significand, then to an integer.
  const std::uint64_t n = roundedProduct(magnitude, static_cast<double>(kScale));
  out = number_detail::writeUnsigned(out, n / kScale);
  if constexpr (Decimals > 0) {
    *out++ = '.';
    // The decimals fit 32 bits, whose arithmetic is the cheaper.
    const auto decimals = static_cast<std::uint32_t>(n % kScale);
    if constexpr (Decimals == 6) {  // every dose: two table entries
      number_detail::writeSixDigits(out, decimals);
    } else {
      number_detail::writeDigitsBackward<Decimals>(out + Decimals, decimals);
    }
    out += Decimals;
  }
  return out;
}

}  // namespace taper
