#include "number_format.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace taper {

namespace number_detail {

char* writeFixedLarge(char* out, double value, int decimals) {
  if (std::signbit(value)) *out++ = '-';
  if (!std::isfinite(value)) {
    std::memcpy(out, std::isnan(value) ? "nan" : "inf", 3);
    return out + 3;
  }
  // The standard library's fixed digits are the exact value's, correctly rounded, ties to
  // even, and never depend on the locale.
  const auto [end, error] = std::to_chars(out, out + kMaxNumberLength, std::fabs(value),
                                          std::chars_format::fixed, decimals);
  assert(error == std::errc());
  return end;
}

}  // namespace number_detail

char* writeInt(char* out, long long value) {
  return std::to_chars(out, out + kMaxNumberLength, value).ptr;
}

std::u8string decimalText(long long value) {
  char digits[kMaxNumberLength];
  return std::u8string(digits, writeInt(digits, value));
}

}  // namespace taper
