// Numbers in the texts a person reads: whole numbers and the shortest reals.
#include "text/decimal_text.h"

#include <charconv>
#include <system_error>

namespace taper {

std::u8string decimalText(long long value) {
  char digits[24];  // a sign and 19 digits
  // The longest value, a minus and 19 digits, fits, so the conversion cannot fail; it writes no
  // terminator, and the returned end bounds the text.
  return std::u8string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::u8string countedText(long long count, std::u8string_view one, std::u8string_view few,
                          std::u8string_view many) {
  // 21 takes `one`, 22 `few`, but 11 to 14 take `many`, as does 112. Remainders keep the sign, so
  // a negative count takes `many`.
  const long long tens = count % 100;
  const long long units = count % 10;
  const std::u8string_view noun = units == 1 && tens != 11                               ? one
                                  : units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? few
                                                                                         : many;
  return decimalText(count) + u8" " + std::u8string(noun);
}

std::u8string halvesText(long long count) {
  return countedText(count, u8"половинка", u8"половинки", u8"половинок");
}

std::u8string realText(double value) {
  char digits[32];
  // Without an exponent where that stays short (100000, 0.0000001), as typed.
  auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  // 1e300 in fixed form overruns the buffer; the shortest form, with an exponent, fits.
  if (error != std::errc{}) end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::u8string(digits, end);
}

}  // namespace taper

namespace taper {

std::u8string groupedText(long long count) {
  std::u8string digits = decimalText(count);
  // Four digits stay whole: 1234 is unchanged, 12345 is split after 12.
  if (digits.size() < (count < 0 ? 6u : 5u)) return digits;
  const std::size_t sign = count < 0 ? 1 : 0;
  // Going from the right, an insertion shifts only digits already passed. For -123456 the bound
  // stops a separator landing right after the minus.
  for (std::size_t at = digits.size(); at > sign + 3; at -= 3) digits.insert(at - 3, u8"\u00a0");
  return digits;
}

}  // namespace taper
