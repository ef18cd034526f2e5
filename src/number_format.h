// Numbers as the report writes them: classic locale, no grouping.
#pragma once

#include <string>

namespace taper {

/// Appends `value` in fixed notation with `decimals` (0 ... 9) digits after the point.
/// The digits are those of value · 10^decimals rounded to the 64-bit-significand
/// extended format and then to an integer, ties to even; so 0.0078125 with six
/// decimals gives 0.007812. A negative value, negative zero included, gets a minus.
void appendFixed(std::string& out, double value, int decimals);

/// Appends `value` in decimal, with a minus if negative.
void appendInt(std::string& out, long long value);

}  // namespace taper
