#include "calendar/start_note.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace taper {
namespace {

// 1.5 tablets a day from Wednesday 9 December 2026, 08:00, a quarter less a week, for 90 days.
constexpr TaperInputs kFromWednesday{1.5, 2, 8, 0, 0.25, 90};
constexpr Date kWednesday{2026, 12, 9};

TEST(StartNote, SaysAPastStartAndTheDoseNow) {
  const TaperInputs twoDays{1.5, 2, 8, 0, 0.25, 2};
  const TaperInputs noHalf{0, 2, 8, 0, 0.25, 2};
  struct Case {
    const TaperInputs* inputs;
    Date today;
    unsigned minute;
    const char8_t* text;
  };
  const Case cases[] = {
      {&kFromWednesday, kWednesday, 0, u8""},  // today: nothing to say
      {&kFromWednesday, {2026, 12, 8}, 0, u8""},
      {nullptr, {2026, 12, 10}, 0, u8"Эта дата уже прошла: по плану приём начался 9 декабря 2026."},
      // A week on, at 10:00: the next half's dose, a little more than a quarter tablet down.
      {&kFromWednesday,
       {2026, 12, 16},
       600,
       u8"Эта дата уже прошла: по плану приём начался 9 декабря 2026; суточная доза на момент "
       u8"следующей половинки — 1.24 табл."},
      // Five weeks on, halves two days apart: the next one's, not 0.25 of this minute.
      {&kFromWednesday,
       {2027, 1, 13},
       600,
       u8"Эта дата уже прошла: по плану приём начался 9 декабря 2026; суточная доза на момент "
       u8"следующей половинки — 0.19 табл."},
      {&twoDays,
       {2026, 12, 16},
       0,
       u8"Эта дата уже прошла: по плану приём начался 9 декабря 2026, и все половинки плана уже "
       u8"позади."},
      {&noHalf, {2026, 12, 16}, 0, u8"Эта дата уже прошла: по плану приём начался 9 декабря 2026."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::plain(pastStartText(c.inputs, kWednesday, c.today, c.minute)),
              testing::plain(c.text))
        << c.today.month << "-" << c.today.day;
  }
}

// Years back with halves a minute apart: only the date, rather than a page that stops answering.
TEST(StartNote, TooFarToWorkOutSaysTheDateAlone) {
  const TaperInputs often{720, 2, 8, 0, 0.001, 100000};
  EXPECT_EQ(testing::plain(pastStartText(&often, kWednesday, {2036, 12, 9}, 0)),
            testing::plain(u8"Эта дата уже прошла: по плану приём начался 9 декабря 2026."));
}

}  // namespace
}  // namespace taper
