// Numbers as the report writes them: classic locale, no grouping.
#pragma once

#include <cstring>
#include <string>

namespace taper {

/// The most bytes writeFixed and writeInt produce; `out` needs one more, for a terminator.
inline constexpr int kMaxNumberLength = 330;

/// Writes `value` in fixed notation with `Decimals` (0 ... 9) digits after the point at
/// `out` and returns the end. The digits are those of value · 10^Decimals rounded to the
/// 64-bit-significand extended format and then to an integer, ties to even; so 0.0078125
/// with six decimals gives 0.007812. A negative value, negative zero included, gets a minus.
template <int Decimals>
char* writeFixed(char* out, double value);
extern template char* writeFixed<1>(char* out, double value);
extern template char* writeFixed<6>(char* out, double value);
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

}  // namespace taper
