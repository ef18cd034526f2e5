// Days of the calendar: Gregorian arithmetic from 1970-01-01, dates as a date field gives
// them, and their texts.
#include "calendar/dates.h"

#include <array>
#include <cassert>

#include "arithmetic/number_format.h"
#include "text/decimal_text.h"

namespace taper {

namespace {

// Indexed by the Weekday value, so the order must stay Monday = 0 to Sunday = 6, as weekdayOf
// counts.
constexpr std::array<std::u8string_view, kDaysPerWeek> kWeekdayNames = {
    u8"понедельник", u8"вторник", u8"среда",      u8"четверг",
    u8"пятница",     u8"суббота", u8"воскресенье"};
// After a day's number, as in "1 января".
constexpr std::array<std::u8string_view, 12> kMonthNames = {
    u8"января", u8"февраля", u8"марта",    u8"апреля",  u8"мая",    u8"июня",
    u8"июля",   u8"августа", u8"сентября", u8"октября", u8"ноября", u8"декабря"};

constexpr bool isLeapYear(long year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// `month` must be 1 ... 12 already: it indexes the table unchecked, and 0 would wrap round.
unsigned daysInMonth(long year, unsigned month) {
  constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::u8string twoDigits(unsigned value) {
  char digits[2];
  writeTwoDigits(digits, static_cast<int>(value));
  // Copied as a range because the two digits have no terminator, and each char has to become a
  // char8_t.
  return {digits, digits + 2};
}

// "14 – 20 декабря 2026", "30 ноября – 6 декабря 2026", "28 декабря 2026 – 3 января 2027"
// with " – " between; "с 14 по 20 декабря 2026" with "с " before and " по " between.
std::u8string dateRange(Date from, Date to, std::u8string_view before = u8"",
                        std::u8string_view between = u8" – ") {
  std::u8string text(before);
  // The year is compared before the month, so December 2026 to December 2027 still shows both
  // years; the end date is written in full in each case.
  if (from.year != to.year) {
    text += dateText(from);
  } else if (from.month != to.month) {
    text += dayAndMonth(from);
  } else {
    text += decimalText(from.day);
  }
  return text + std::u8string(between) + dateText(to);
}

}  // namespace

std::u8string dayAndMonth(Date date) {
  return decimalText(date.day) + u8" " + std::u8string(kMonthNames[date.month - 1]);
}

long daysFromCivil(Date date) {
  // Counted in eras of 400 years from 1 March, so that a leap day ends its year.
  const long year = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so a negative year is lowered first: year -1 gives era -1 and
  // year 399 of it, not era 0.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned long>(year - era * 400);
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
  // 61 for May.
  const unsigned dayOfYear =
      (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
  const unsigned long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01, which therefore
  // gives 0.
  return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

Date civilFromDays(long days) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned long>(days - era * 146097);
  // Takes out the leap days before dividing by 365. On an era's last day, 146096 - 100 + 4 - 1 =
  // 145999 gives year 399; without the last term it would be 400.
  const unsigned long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverse of the month formula in daysFromCivil: day 30 gives 152 / 153 = 0, still March, and
  // day 31 gives 157 / 153 = 1, April.
  const unsigned long monthFromMarch = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<unsigned>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const auto month =
      static_cast<unsigned>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  // January and February close a year counted from March, so they belong to the next calendar
  // year.
  const long year = static_cast<long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

Weekday weekdayOf(Date date) {
  // 1970-01-01 was a Thursday.
  const long fromMonday = (daysFromCivil(date) + 3) % kDaysPerWeek;
  // The remainder keeps the sign of a day before 1970: 1969-12-28 is day -4, giving -1, then 6,
  // Sunday.
  return static_cast<Weekday>(fromMonday < 0 ? fromMonday + kDaysPerWeek : fromMonday);
}

std::optional<Date> parseDate(std::string_view text) {
  // The length is tested first, which keeps the fixed positions read here and below in range.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&text](std::size_t from, std::size_t count) -> long {
    long value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      // A sign, blank or letter makes the whole number -1, which the lower bounds below refuse.
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const long year = number(0, 4);
  const long month = number(5, 2);
  const long day = number(8, 2);
  // The month's range is tested before daysInMonth, which relies on it.
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      day > static_cast<long>(daysInMonth(year, static_cast<unsigned>(month)))) {
    return std::nullopt;
  }
  return Date{static_cast<int>(year), static_cast<unsigned>(month), static_cast<unsigned>(day)};
}

std::optional<Date> parseStartDate(std::string_view text) {
  const std::optional<Date> date = parseDate(text);
  if (!date || date->year < kFirstStartYear || date->year > kLastStartYear) return std::nullopt;
  return date;
}

std::optional<std::u8string> refuseStartDate(std::string_view text) {
  if (parseStartDate(text)) return std::nullopt;
  return u8"Нужна дата с " + decimalText(kFirstStartYear) + u8" по " + decimalText(kLastStartYear) +
         u8" год.";
}

std::u8string isoDate(Date date) {
  return decimalText(date.year) + u8"-" + twoDigits(date.month) + u8"-" + twoDigits(date.day);
}

std::u8string dateText(Date date) { return dayAndMonth(date) + u8" " + decimalText(date.year); }

std::u8string fromToText(Date from, Date to) { return dateRange(from, to, u8"с ", u8" по "); }

std::u8string_view weekdayName(Weekday weekday) {
  assert(isWeekday(weekday));
  return kWeekdayNames[static_cast<std::size_t>(weekday)];
}

std::u8string spanText(Date from, Date to) { return dateRange(from, to); }

}  // namespace taper
