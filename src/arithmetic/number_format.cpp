// The number writer's slow paths: fixed notation from 10^13 on, whole numbers, and the
// exact rounding of a product to an integer.
#include "arithmetic/number_format.h"

#include <cassert>
#include <charconv>
#include <cmath>

#include "arithmetic/extended_float.h"

namespace taper {

namespace exact {

std::uint64_t roundedProduct(double magnitude, double scale) {
  return roundToInteger(multiply(toExtended(magnitude), toExtended(scale)));
}

}  // namespace exact

namespace number_detail {

char* writeFixedLarge(char* out, double value, int decimals) {
  assert(std::isfinite(value));
  if (std::signbit(value)) *out++ = '-';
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

}  // namespace taper
