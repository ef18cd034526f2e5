// Days of the calendar: their arithmetic, the start date as a date field gives it, and how
// the page says them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/inputs.h"

namespace taper {

/// A day of the Gregorian calendar.
struct Date {
  int year = 1970;
  unsigned month = 1;  ///< 1 ... 12
  unsigned day = 1;    ///< 1 ... 31
  friend bool operator==(const Date&, const Date&) = default;
};

/// Days from 1970-01-01 to `date`, negative before it.
long daysFromCivil(Date date);
/// The date `days` days after 1970-01-01.
Date civilFromDays(long days);
/// The weekday index of `date`.
Weekday weekdayOf(Date date);

/// The years a start date may have: every day of the longest plan then has a year of four
/// digits, as a calendar file needs.
inline constexpr int kFirstStartYear = 1900;
inline constexpr int kLastStartYear = 2999;
/// "YYYY-MM-DD", as a date field gives it; nothing unless it names a day (of the years 1 ...
/// 9999).
std::optional<Date> parseDate(std::string_view text);
/// The same, and nothing unless the day is one of the start's years.
std::optional<Date> parseStartDate(std::string_view text);
/// Why `text` is not taken as a start date; nothing when it is.
std::optional<std::u8string> refuseStartDate(std::string_view text);
/// "2026-12-14", as a date field holds it.
std::u8string isoDate(Date date);
/// "14 декабря 2026": a date as the page says it.
std::u8string dateText(Date date);
/// "с 16 по 29 декабря 2026", "с 30 ноября по 6 декабря 2026",
/// "с 28 декабря 2026 по 3 января 2027".
std::u8string fromToText(Date from, Date to);
/// "14 – 20 декабря 2026", "30 ноября – 6 декабря 2026", "28 декабря 2026 – 3 января 2027".
std::u8string spanText(Date from, Date to);
/// "1 января": a day and its month.
std::u8string dayAndMonth(Date date);
/// "понедельник" ... "воскресенье": the weekday as shown beside a date.
std::u8string_view weekdayName(Weekday weekday);

}  // namespace taper
