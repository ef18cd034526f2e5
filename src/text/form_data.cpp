// Form data, as browsers read and write it.
#include "text/form_data.h"

namespace taper {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The result is never longer than the input, so one reservation is enough. A '%' that starts no
// escape is copied alone and the scan goes on at the next character: "%%41" gives "%A".
std::string decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
               hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<FormPair> readFormData(std::string_view text) {
  std::vector<FormPair> pairs;
  while (!text.empty()) {
    const std::size_t end = text.find('&');
    const std::string_view pair = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (pair.empty()) continue;
    // The split comes before decoding, so an escaped "%26" or "%3D" stays inside its name or
    // value. Without a '=', `equals` is npos: the whole pair becomes the name and the value is
    // empty.
    const std::size_t equals = pair.find('=');
    pairs.push_back({decoded(pair.substr(0, equals)), equals == std::string_view::npos
                                                          ? std::string{}
                                                          : decoded(pair.substr(equals + 1))});
  }
  return pairs;
}

std::string encodeFormValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("-_.!~*'(),").find(c) != std::string_view::npos;
    if (plain) {
      out += c;
    } else {
      // Unsigned, because a plain char may be negative for bytes from 0x80 up, and the shift would
      // then index outside kHex. The byte 0xD0 becomes "%D0".
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace taper
