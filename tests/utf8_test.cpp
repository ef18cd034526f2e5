#include "text/utf8.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace taper {
namespace {

// A refusal taken into a sentence after a colon starts with a small letter; anything else
// stays as it is.
TEST(Utf8, LowerFirstLetter) {
  for (const auto& [text, lowered] :
       std::initializer_list<std::pair<const char8_t*, const char8_t*>>{
           {u8"Нужно число", u8"нужно число"},
           {u8"Число пишется", u8"число пишется"},
           {u8"Слишком длинный", u8"слишком длинный"},
           {u8"Здесь нужно", u8"здесь нужно"},
           {u8"В строке", u8"в строке"},
           {u8"Ёлка", u8"ёлка"},
           {u8"А", u8"а"},
           {u8"П", u8"п"},
           {u8"Р", u8"р"},
           {u8"Я", u8"я"},
           {u8"нужно", u8"нужно"},
           {u8"Number", u8"Number"},
           {u8"", u8""},
       }) {
    EXPECT_EQ(testing::plain(utf8::lowerFirstLetter(text)), testing::plain(lowered));
    // And back, where there was a capital to take down.
    if (text != lowered) {
      EXPECT_EQ(testing::plain(utf8::upperFirstLetter(lowered)), testing::plain(text));
    }
  }
  EXPECT_EQ(testing::plain(utf8::upperFirstLetter(u8"нужно")), "Нужно");
  EXPECT_EQ(testing::plain(utf8::upperFirstLetter(u8"number")), "number");
}

// What a folder's name shows on a terminal: every character as it is, but what would act on
// the line (move the cursor, reorder what follows, break it) escaped byte by byte.
TEST(Utf8, PrintableEscapesWhatActsOnTheLine) {
  for (const auto& [text, shown] : std::initializer_list<std::pair<const char*, const char*>>{
           {"/home/анна/café ₽", "/home/анна/café ₽"},
           {"a\x1b]0;t\x07", "a\\x1B]0;t\\x07"},
           {"a\x7f\u0085b", "a\\x7F\\xC2\\x85b"},
           {"plan\u202Etxt.exe", "plan\\xE2\\x80\\xAEtxt.exe"},
           {"a\u2028b\u2029c", "a\\xE2\\x80\\xA8b\\xE2\\x80\\xA9c"},
           {"\u2066x\u2069", "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},
           {"\u200E\u200F\u061C", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xD8\\x9C"},
           {"\u2027\u202F\u2065\u206A", "\u2027\u202F\u2065\u206A"},
           {"\xff", "\\xFF"},
       }) {
    EXPECT_EQ(testing::plain(utf8::printable(text)), shown) << text;
  }
}

}  // namespace
}  // namespace taper
