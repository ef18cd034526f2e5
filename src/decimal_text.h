// Numbers in messages, which need no more than a whole number's digits.
#pragma once

#include <string>

namespace taper {

/// `value` in decimal, with a minus if negative, as UTF-8 text.
std::u8string decimalText(long long value);

}  // namespace taper
