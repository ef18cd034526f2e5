// Numbers in messages, as a person reads them.
#pragma once

#include <string>
#include <string_view>

namespace taper {

/// `value` in decimal, with a minus if negative, as UTF-8 text.
std::u8string decimalText(long long value);
/// "16 384": a count of five digits or more in groups of three, a no-break space between.
std::u8string groupedText(long long count);
/// "1 половинка", "2 половинки", "5 половинок": `count` and the noun's form that agrees.
std::u8string countedText(long long count, std::u8string_view one, std::u8string_view few,
                          std::u8string_view many);
/// "1 половинка", "3 половинки", "11 половинок": a count of half tablets.
std::u8string halvesText(long long count);
/// A finite `value` in the fewest digits that read back as it, as UTF-8 text: without an
/// exponent up to 31 characters (0.25, 100000, 0.0000001), else with one (1e-40).
std::u8string realText(double value);

}  // namespace taper
