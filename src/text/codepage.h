// Russian texts are kept once, in UTF-8, and turned into the single-byte code
// pages the console and the report use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace taper {

enum class CodePage { kCp866, kCp1251 };

namespace detail {

/// Byte of `cp` for code point `c`, or -1 if the page cannot hold it.
/// Covers ASCII and the Russian alphabet, which is all the program writes.
constexpr int byteFor(char32_t c, CodePage cp) {
  if (c < 0x80) return static_cast<int>(c);
  const bool dos = cp == CodePage::kCp866;
  if (c >= U'А' && c <= U'Я') return (dos ? 0x80 : 0xC0) + static_cast<int>(c - U'А');
  if (c >= U'а' && c <= U'п') return (dos ? 0xA0 : 0xE0) + static_cast<int>(c - U'а');
  if (c >= U'р' && c <= U'я') return (dos ? 0xE0 : 0xF0) + static_cast<int>(c - U'р');
  if (c == U'Ё') return dos ? 0xF0 : 0xA8;
  if (c == U'ё') return dos ? 0xF1 : 0xB8;
  return -1;
}

/// Next byte of `text` from `i` in code page `cp`, advancing `i`; -1 if there is none.
constexpr int nextByte(std::u8string_view text, std::size_t& i, CodePage cp) {
  const long c = utf8::nextCodePoint(text, i);
  return c < 0 ? -1 : byteFor(static_cast<char32_t>(c), cp);
}

// Deliberately not constexpr: reaching it during constant evaluation is a compile error.
[[noreturn]] inline void textCannotBeEncoded() { std::abort(); }

}  // namespace detail

/// Appends `text` in code page `cp`; false if it holds a character the page lacks.
inline bool appendEncoded(std::string& out, std::u8string_view text, CodePage cp) {
  for (std::size_t i = 0; i < text.size();) {
    const int b = detail::nextByte(text, i, cp);
    if (b < 0) return false;
    out.push_back(static_cast<char>(b));
  }
  return true;
}

/// A text converted at compile time; N bounds its length in bytes.
template <std::size_t N>
struct EncodedText {
  std::array<char, N> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
  constexpr operator std::string_view() const { return view(); }
};

/// The bytes of a UTF-8 literal in code page `cp`; meant for constexpr variables, so that
/// the compiler works them out and refuses a character the page lacks.
template <std::size_t N>
constexpr EncodedText<N> encode(const char8_t (&literal)[N], CodePage cp) {
  EncodedText<N> out;
  const std::u8string_view text(literal, N - 1);
  for (std::size_t i = 0; i < text.size();) {
    const int b = detail::nextByte(text, i, cp);
    if (b < 0) detail::textCannotBeEncoded();
    out.bytes[out.size++] = static_cast<char>(b);
  }
  return out;
}

}  // namespace taper
