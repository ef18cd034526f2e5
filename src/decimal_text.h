// Numbers in messages, as a person reads them.
#pragma once

#include <string>

namespace taper {

/// `value` in decimal, with a minus if negative, as UTF-8 text.
std::u8string decimalText(long long value);
/// A finite `value` in the fewest digits that read back as it, as UTF-8 text: without an
/// exponent up to 31 characters (0.25, 100000, 0.0000001), else with one (1e-40).
std::u8string realText(double value);

}  // namespace taper
