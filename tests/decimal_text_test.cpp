/*
 * Checks that countedText joins a number to whichever of three given forms of a Russian noun
 * agrees with it.
 */
#include "text/decimal_text.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "test_util.h"

namespace taper {
namespace {

// The last digit chooses: 1 takes the first form, 2 to 4 the second, 0 and 5 to 9 the third.
// Numbers ending in 11 to 14 take the third whatever their last digit, so 21 and 1001 go with
// "половинка" but 11 and 111 with "половинок".
TEST(DecimalText, CountedAgreesWithItsNoun) {
  struct Case {
    long long count;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{{0, "0 половинок"},
                                                   {1, "1 половинка"},
                                                   {2, "2 половинки"},
                                                   {4, "4 половинки"},
                                                   {5, "5 половинок"},
                                                   {11, "11 половинок"},
                                                   {12, "12 половинок"},
                                                   {14, "14 половинок"},
                                                   {21, "21 половинка"},
                                                   {22, "22 половинки"},
                                                   {111, "111 половинок"},
                                                   {112, "112 половинок"},
                                                   {1001, "1001 половинка"}}) {
    EXPECT_EQ(testing::plain(countedText(c.count, u8"половинка", u8"половинки", u8"половинок")),
              c.text);
  }
}

}  // namespace
}  // namespace taper
