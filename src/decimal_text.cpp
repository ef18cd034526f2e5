#include "decimal_text.h"

#include <charconv>

namespace taper {

std::u8string decimalText(long long value) {
  char digits[24];  // a sign and 19 digits
  return std::u8string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace taper
