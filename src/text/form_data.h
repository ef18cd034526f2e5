// The data of a form or of an address's fragment ("dose=1%2C5&days=36"), read and written as
// browsers read and write it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace taper {

/// One `name=value` of a form's data, decoded.
struct FormPair {
  std::string name;
  std::string value;
};

/// Reads `text` as a browser's URLSearchParams reads it: pairs split at '&' (empty ones
/// skipped), the name from the value at the first '=', '+' a blank, "%XX" a byte; a '%' not
/// followed by two hex digits is kept as it is.
std::vector<FormPair> readFormData(std::string_view text);

/// `text` as a fragment's value: every byte but letters, digits, "-_.!~*'()" and the comma as
/// "%XX" (the comma kept, as a decimal comma reads better in an address).
std::string encodeFormValue(std::string_view text);

}  // namespace taper
