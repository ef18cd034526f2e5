/*
 * Pins the bytes of the two code pages by hand, for encode in constant expressions and for
 * appendEncoded at run time, then holds the two to the same result on one longer text.
 */
#include "text/codepage.h"

#include <gtest/gtest.h>

namespace taper {
namespace {

std::string runtimeBytes(std::u8string_view text, CodePage cp) {
  std::string out;
  // EXPECT and not ASSERT: a fatal assertion returns without a value, so it compiles only in a
  // void function.
  EXPECT_TRUE(appendEncoded(out, text, cp));
  return out;
}

TEST(CodePage, Cp1251LettersByHand) {
  // А Я а п р я Ё ё
  constexpr auto text = encode(u8"АЯапряЁё", CodePage::kCp1251);
  EXPECT_EQ(text.view(), "\xC0\xDF\xE0\xEF\xF0\xFF\xA8\xB8");
}

TEST(CodePage, Cp866LettersByHand) {
  constexpr auto text = encode(u8"АЯапряЁё", CodePage::kCp866);
  EXPECT_EQ(text.view(), "\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1");
}

TEST(CodePage, AsciiPassesUnchanged) {
  EXPECT_EQ(encode(u8"(V = 1.5) ^-:", CodePage::kCp866).view(), "(V = 1.5) ^-:");
}

TEST(CodePage, RuntimeMatchesCompileTime) {
  constexpr auto text = encode(u8"Введите начальное время отсчёта:", CodePage::kCp866);
  EXPECT_EQ(runtimeBytes(u8"Введите начальное время отсчёта:", CodePage::kCp866), text.view());
}

TEST(CodePage, RefusesCharactersThePageLacks) {
  std::string out;
  EXPECT_FALSE(appendEncoded(out, u8"€", CodePage::kCp1251));
  EXPECT_FALSE(appendEncoded(out, u8"\xFF", CodePage::kCp866));  // not UTF-8
}

}  // namespace
}  // namespace taper
