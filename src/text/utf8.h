// UTF-8, the program's own text: its code points, and whether a text or a character set
// is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace taper::utf8 {

/// Decodes the code point at `text[i]` and advances `i`; -1 for a malformed sequence.
constexpr long nextCodePoint(std::u8string_view text, std::size_t& i) {
  const unsigned lead = text[i++];
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra > text.size()) return -1;
  long cp = lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    const unsigned next = text[i++];
    if ((next & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (next & 0x3F);
  }
  return cp;
}

/// `text` with its first letter in lower case where it is a capital of the Russian alphabet
/// (А ... Я, Ё): a sentence of its own, taken into another after a colon.
inline std::u8string lowerFirstLetter(std::u8string text) {
  if (text.size() < 2 || text[0] != 0xD0) return text;
  const unsigned second = text[1];
  if (second == 0x81) {  // Ё
    text[0] = 0xD1;
    text[1] = 0x91;
  } else if (second >= 0x90 && second <= 0x9F) {  // А ... П
    text[1] = static_cast<char8_t>(second + 0x20);
  } else if (second >= 0xA0 && second <= 0xAF) {  // Р ... Я
    text[0] = 0xD1;
    text[1] = static_cast<char8_t>(second - 0x20);
  }
  return text;
}

/// `text` with its first letter a capital where it is a small letter of the Russian alphabet
/// (а ... я, ё): a clause made a sentence of its own.
inline std::u8string upperFirstLetter(std::u8string text) {
  if (text.size() < 2) return text;
  const unsigned first = text[0];
  const unsigned second = text[1];
  if (first == 0xD1 && second == 0x91) {  // ё
    text[0] = 0xD0;
    text[1] = 0x81;
  } else if (first == 0xD0 && second >= 0xB0 && second <= 0xBF) {  // а ... п
    text[1] = static_cast<char8_t>(second - 0x20);
  } else if (first == 0xD1 && second >= 0x80 && second <= 0x8F) {  // р ... я
    text[0] = 0xD0;
    text[1] = static_cast<char8_t>(second + 0x20);
  }
  return text;
}

/// True where `text` decodes as UTF-8 throughout.
inline bool isValid(std::string_view text) {
  const std::u8string_view units{reinterpret_cast<const char8_t*>(text.data()), text.size()};
  for (std::size_t i = 0; i < units.size();) {
    if (nextCodePoint(units, i) < 0) return false;
  }
  return true;
}

/// Appends `byte` as `\xNN`, as a byte is shown that must not reach a terminal as it is.
inline void appendEscaped(std::u8string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += u8"\\x";
  out.push_back(static_cast<char8_t>(kHex[byte >> 4]));
  out.push_back(static_cast<char8_t>(kHex[byte & 0xF]));
}

/// Whether `cp` would act on a terminal's line rather than stand in it: the control
/// characters (C0, DEL, C1), the bidirectional marks, embeddings, overrides and isolates,
/// which reorder what follows, and the line and paragraph separators.
constexpr bool actsOnTheLine(long cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x061C || cp == 0x200E ||
         cp == 0x200F || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

/// `text` to be shown on a terminal as it is: every character kept but those that act on
/// the line; they, and bytes that are not UTF-8, are written as `\xNN`, byte by byte.
inline std::u8string printable(std::string_view text) {
  const std::u8string_view units{reinterpret_cast<const char8_t*>(text.data()), text.size()};
  std::u8string out;
  for (std::size_t i = 0; i < units.size();) {
    const std::size_t start = i;
    const long cp = nextCodePoint(units, i);
    if (cp < 0) i = start + 1;  // a byte at a time past what is not UTF-8
    if (cp >= 0 && !actsOnTheLine(cp)) {
      out.append(units.substr(start, i - start));
      continue;
    }
    for (std::size_t b = start; b < i; ++b) appendEscaped(out, units[b]);
  }
  return out;
}

/// True where `charset`, as the C library names a locale's character set, is UTF-8
/// ("UTF-8", "utf8", "UTF_8" ...).
inline bool isCharset(std::string_view charset) {
  std::string name;
  for (char c : charset) {
    if (c != '-' && c != '_') name.push_back(static_cast<char>(c | 0x20));
  }
  return name == "utf8";
}

}  // namespace taper::utf8
