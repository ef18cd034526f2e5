/*
 * Checks the calendar arithmetic, the reading of typed dates and the Russian and ISO texts made
 * from them. Weekdays count from 0 for Monday throughout. The conversions between a date and a day
 * number are walked day by day against a second, simpler calendar written in the test.
 */
#include "calendar/dates.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace taper {
namespace {

// The rows sit around leap days and year ends: 28 February 1900 is 2 and 1 March is 3, the very
// next day, while in 2000 a 29 February comes between.
TEST(Dates, WeekdayOfDate) {
  struct Case {
    Date date;
    Weekday weekday;
  };
  const Case cases[] = {
      {{1970, 1, 1}, 3},   {{1969, 12, 28}, 6}, {{1969, 12, 22}, 0}, {{1900, 1, 1}, 0},
      {{1900, 2, 28}, 2},  {{1900, 3, 1}, 3},   {{2000, 2, 29}, 1},  {{2000, 3, 1}, 2},
      {{2024, 12, 31}, 1}, {{2025, 1, 1}, 2},   {{2026, 12, 14}, 0}, {{2026, 12, 20}, 6},
      {{2100, 3, 1}, 0},   {{2999, 12, 31}, 1}, {{9999, 12, 31}, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weekdayOf(c.date), c.weekday)
        << c.date.year << '-' << c.date.month << '-' << c.date.day;
  }
}

TEST(Dates, EveryDayFollowsTheLast) {
  Date expected{1899, 12, 31};
  // The calendar to compare with, one day at a time: from 1899-12-31 the day becomes 32, past 31,
  // so it turns to 1; the month becomes 13 and turns to 1, and the year becomes 1900.
  const auto next = [](Date d) {
    const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
    const unsigned length = d.month == 2 && leap ? 29 : lengths[d.month - 1];
    if (++d.day > length) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
    return d;
  };
  const long first = daysFromCivil(expected);
  for (long day = first; day < first + 3'000'000; ++day) {  // to the year 6113
    const Date got = civilFromDays(day);
    // Fatal, because one wrong day could otherwise repeat as a failure for each later one.
    ASSERT_EQ(got, expected) << day;
    ASSERT_EQ(daysFromCivil(got), day);
    expected = next(expected);
  }
}

TEST(Dates, StartDateText) {
  struct Case {
    const char* text;
    bool date;   // a day at all
    bool start;  // a day a plan may start on
  };
  const Case cases[] = {
      {"2026-12-14", true, true},   {"2024-02-29", true, true},    {"1900-01-01", true, true},
      {"2999-12-31", true, true},   {"1899-12-31", true, false},   {"3000-01-01", true, false},
      {"0001-01-01", true, false},  {"9999-12-31", true, false},   {"0000-12-31", false, false},
      {"2026-02-29", false, false}, {"1900-02-29", false, false},  {"2026-13-01", false, false},
      {"2026-00-10", false, false}, {"2026-04-31", false, false},  {"2026-12-00", false, false},
      {"2026-1-01", false, false},  {"2026/12/14", false, false},  {"+026-12-14", false, false},
      {"", false, false},           {"2026-12-14 ", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseDate(c.text).has_value(), c.date) << c.text;
    EXPECT_EQ(parseStartDate(c.text).has_value(), c.start) << c.text;
    // A refusal has to come exactly where parseStartDate gives nothing: 1899-12-31 is a real day,
    // yet it is refused as a start.
    EXPECT_EQ(refuseStartDate(c.text).has_value(), !c.start) << c.text;
  }
  EXPECT_EQ(parseDate("2024-02-29"), (Date{2024, 2, 29}));
  EXPECT_EQ(testing::plain(*refuseStartDate("x")), "Нужна дата с 1900 по 2999 год.");
}

TEST(Dates, Texts) {
  EXPECT_EQ(testing::plain(dateText({2027, 1, 1})), "1 января 2027");
  EXPECT_EQ(testing::plain(isoDate({2027, 1, 1})), "2027-01-01");
  EXPECT_EQ(testing::plain(weekdayName(2)), "среда");
}

}  // namespace
}  // namespace taper
