// The calendar of a plan: dates, the rows by calendar week, and their texts for the page.
#include "calendar.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "number_format.h"

namespace taper {

namespace {

// Monday comes first, matching the numbers weekdayOf() gives: weekdayName() uses the Weekday
// itself as the index, so the order here and there must stay the same.
constexpr std::array<std::u8string_view, kDaysPerWeek> kWeekdayNames = {
    u8"понедельник", u8"вторник", u8"среда",      u8"четверг",
    u8"пятница",     u8"суббота", u8"воскресенье"};
// Indexed by column in weekRowJson(), where column 0 is the week's Monday.
constexpr std::array<std::u8string_view, kDaysPerWeek> kWeekdayShortNames = {
    u8"пн", u8"вт", u8"ср", u8"чт", u8"пт", u8"сб", u8"вс"};
// After a day's number, as in "1 января".
constexpr std::array<std::u8string_view, 12> kMonthNames = {
    u8"января", u8"февраля", u8"марта",    u8"апреля",  u8"мая",    u8"июня",
    u8"июля",   u8"августа", u8"сентября", u8"октября", u8"ноября", u8"декабря"};

constexpr bool isLeapYear(long year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Expects month 1 ... 12, since it indexes the table with month - 1. parseDate() tests the month
// first for that reason.
unsigned daysInMonth(long year, unsigned month) {
  constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::u8string halvesText(long long count) {
  return countedText(count, u8"половинка", u8"половинки", u8"половинок");
}

std::u8string twoDigits(unsigned value) {
  char digits[2];
  writeTwoDigits(digits, static_cast<int>(value));
  return {digits, digits + 2};
}

// std::to_string gives only ASCII digits and a minus, so copying it byte by byte yields valid
// UTF-8.
std::u8string numberText(long value) {
  const std::string text = std::to_string(value);
  return {text.begin(), text.end()};
}

std::u8string dayAndMonth(Date date) {
  return numberText(date.day) + u8" " + std::u8string(kMonthNames[date.month - 1]);
}

// "14 – 20 декабря 2026", "30 ноября – 6 декабря 2026", "28 декабря 2026 – 3 января 2027"
// with " – " between; "с 14 по 20 декабря 2026" with "с " before and " по " between.
std::u8string dateRange(Date from, Date to, std::u8string_view before = u8"",
                        std::u8string_view between = u8" – ") {
  std::u8string text(before);
  // The first date leaves out what it shares with the last one: the year if equal, then the month
  // too. The last date is always written in full.
  if (from.year != to.year) {
    text += dateText(from);
  } else if (from.month != to.month) {
    text += dayAndMonth(from);
  } else {
    text += numberText(from.day);
  }
  return text + std::u8string(between) + dateText(to);
}

// Appends `text` as a JSON string.
void appendJson(std::string& out, std::u8string_view text) {
  // Works byte by byte: in UTF-8 every byte of a Cyrillic letter is 0x80 or above, so none can be
  // taken for a quote or a backslash. Control characters are not escaped, so texts must hold none.
  out += '"';
  for (const char8_t c : text) {
    if (c == u8'"' || c == u8'\\') out += '\\';
    out += static_cast<char>(c);
  }
  out += '"';
}

// The name goes out unescaped, so it must be a plain literal. Commas between fields are left to
// the caller.
void appendField(std::string& out, std::string_view name, std::u8string_view text) {
  out += '"';
  out += name;
  out += "\":";
  appendJson(out, text);
}

// The start date's day number plus `day`: the date of calendar day `day` of the plan.
Date dateOf(const std::optional<Date>& start, long day) {
  // Dereferences `start`, so callers come here only after testing that a start date is given.
  return civilFromDays(daysFromCivil(*start) + day);
}

std::string weekRowJson(const PlanCalendar& calendar, unsigned week,
                        const std::optional<Date>& start) {
  // The plan day of this week's Monday, signed because it falls before the plan when the plan
  // starts later in the week: a Thursday start (3) gives -3 for week 0 and 4 for week 1.
  const long monday = static_cast<long>(week) * kDaysPerWeek - calendar.startWeekday();
  std::u8string heading = u8"Неделя " + numberText(week + 1);
  if (start) heading += u8" · " + dateRange(dateOf(start, monday), dateOf(start, monday + 6));

  std::string out = "{";
  appendField(out, "heading", heading);
  out += ",\"week\":" + std::to_string(week + 1) + ",\"empty\":false,\"days\":[";
  long long weekHalves = 0;
  // Taken from the first half found in the week, on whichever day that is, and then left alone by
  // later days.
  std::optional<double> firstDose;
  for (int weekday = 0; weekday < kDaysPerWeek; ++weekday) {
    const long day = monday + weekday;
    // The first and last weeks may reach beyond the plan. Such days still get a cell, with "in"
    // false and no times, so that a row has seven columns.
    const bool inPlan = day >= 0 && day <= static_cast<long>(calendar.lastDay());
    if (weekday > 0) out += ',';
    out += '{';
    appendField(out, "name", kWeekdayShortNames[weekday]);
    if (start) {
      const Date date = dateOf(start, day);
      out += ',';
      appendField(out, "date", isoDate(date));
      out += ',';
      appendField(out, "label", date.day == 1 ? dayAndMonth(date) : numberText(date.day));
    }
    out += inPlan ? ",\"in\":true" : ",\"in\":false";
    out += ",\"times\":[";
    std::uint32_t halves = 0;
    if (inPlan) {
      // Only reached for days in the plan: a negative day cast to unsigned would become a huge
      // number.
      const auto [first, end] = calendar.halvesOn(static_cast<unsigned>(day));
      halves = end - first;
      for (std::uint32_t half = first; half < end; ++half) {
        // A minute of the day: 485 is written as 08:05.
        const unsigned minute = calendar.minutes()[half];
        if (half > first) out += ',';
        appendJson(out, twoDigits(minute / 60) + u8":" + twoDigits(minute % 60));
      }
      if (halves > 0 && !firstDose) firstDose = calendar.doses()[first];
    }
    out += "],\"halves\":" + std::to_string(halves) + ",";
    // A day outside the plan gets an empty text, while a day of the plan without halves says so in
    // words.
    appendField(out, "count", !inPlan ? u8"" : halves == 0 ? u8"нет приёмов" : halvesText(halves));
    out += '}';
    weekHalves += halves;
  }
  out += "],\"halves\":" + std::to_string(weekHalves) + ",";
  appendField(out, "total", u8"за неделю " + halvesText(weekHalves));
  out += ',';
  std::u8string dose;
  if (firstDose) dose = u8"доза в начале недели " + doseText(*firstDose);
  appendField(out, "dose", dose);
  out += '}';
  return out;
}

// One row for a run of weeks without halves. Weeks are counted from 0 inside and from 1 in the
// text, and a single week gets the singular heading.
std::string emptyRowJson(const PlanCalendar& calendar, const PlanCalendar::Row& row,
                         const std::optional<Date>& start) {
  std::u8string heading = u8"Неделя " + numberText(row.firstWeek + 1);
  if (row.lastWeek > row.firstWeek) {
    heading = u8"Недели " + numberText(row.firstWeek + 1) + u8" – " + numberText(row.lastWeek + 1);
  }
  std::u8string text = u8"нет приёмов";
  if (start) {
    // The plan's own days only: from its start, to its last day.
    const long first =
        std::max(0L, static_cast<long>(row.firstWeek) * kDaysPerWeek - calendar.startWeekday());
    // The Sunday of the last week is the day before the next Monday. With a Thursday start (3),
    // weeks 1 to 2 run from day 7 - 3 = 4 to day 21 - 3 - 1 = 17.
    const long last =
        std::min(static_cast<long>(calendar.lastDay()),
                 static_cast<long>(row.lastWeek + 1) * kDaysPerWeek - calendar.startWeekday() - 1);
    const Date from = dateOf(start, first);
    const Date to = dateOf(start, last);
    text += u8" " + (first == last ? dateText(from) : fromToText(from, to));
  }
  std::string out = "{";
  appendField(out, "heading", heading);
  out += ",\"week\":" + std::to_string(row.firstWeek + 1) +
         ",\"empty\":true,\"weeks\":" + std::to_string(row.lastWeek - row.firstWeek + 1) + ",";
  appendField(out, "text", text);
  out += '}';
  return out;
}

}  // namespace

// Days since 1970-01-01, negative before it. For that date itself the year counted from March is
// 1969, so era 4, year 369 and day 306 give 584388 + 135080 - 719468 = 0.
long daysFromCivil(Date date) {
  // Counted in eras of 400 years from 1 March, so that a leap day ends its year.
  const long year = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are moved down first: year -1 belongs to
  // era -1, not 0.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned long>(year - era * 400);
  // With March as month 0, (153 · m + 2) / 5 gives the days before each month: 0, 31, 61, 92 and
  // so on.
  const unsigned dayOfYear =
      (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
  const unsigned long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

// The inverse of daysFromCivil(), using the same eras and the same year starting in March.
Date civilFromDays(long days) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned long>(days - era * 146097);
  // Takes the leap days out before dividing by 365. On the era's last day, 146096, this gives
  // 145999 / 365 = 399, where a plain division would give 400.
  const unsigned long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned long monthFromMarch = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<unsigned>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const auto month =
      static_cast<unsigned>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  // January and February close the year that began in March, so they belong to the next calendar
  // year.
  const long year = static_cast<long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

// Monday is 0, hence the 3 added for day 0. The remainder is negative for dates before 1969-12-29:
// day -4 gives -1, moved up to 6, a Sunday.
Weekday weekdayOf(Date date) {
  // 1970-01-01 was a Thursday.
  const long fromMonday = (daysFromCivil(date) + 3) % kDaysPerWeek;
  return static_cast<Weekday>(fromMonday < 0 ? fromMonday + kDaysPerWeek : fromMonday);
}

std::optional<Date> parseDate(std::string_view text) {
  // The length is tested first, so every index used below lies inside the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&text](std::size_t from, std::size_t count) -> long {
    long value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      // -1 marks a character that is not a digit and fails the "below 1" tests that follow.
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const long year = number(0, 4);
  const long month = number(5, 2);
  const long day = number(8, 2);
  // The order matters: daysInMonth() may only be called once the month is known to be 1 ... 12.
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      day > static_cast<long>(daysInMonth(year, static_cast<unsigned>(month)))) {
    return std::nullopt;
  }
  return Date{static_cast<int>(year), static_cast<unsigned>(month), static_cast<unsigned>(day)};
}

// Both limit years are themselves allowed.
std::optional<Date> parseStartDate(std::string_view text) {
  const std::optional<Date> date = parseDate(text);
  if (!date || date->year < kFirstStartYear || date->year > kLastStartYear) return std::nullopt;
  return date;
}

// Empty when the date is accepted, otherwise the message to show. It asks parseStartDate(), so the
// two cannot disagree.
std::optional<std::u8string> refuseStartDate(std::string_view text) {
  if (parseStartDate(text)) return std::nullopt;
  return u8"Нужна дата с " + numberText(kFirstStartYear) + u8" по " + numberText(kLastStartYear) +
         u8" год.";
}

std::u8string countedText(long long count, std::u8string_view one, std::u8string_view few,
                          std::u8string_view many) {
  // The last two digits decide 11 to 14, which take `many` despite their last digit: 21 takes
  // `one`, 24 `few`, but 11, 12 and 111 `many`, as does 0.
  const long long tens = count % 100;
  const long long units = count % 10;
  const std::u8string_view noun = units == 1 && tens != 11                               ? one
                                  : units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? few
                                                                                         : many;
  return numberText(count) + u8" " + std::u8string(noun);
}

std::u8string doseText(double dose) {
  // The extra byte is for writeFixed<3>, whose last four-byte store overwrites one byte past the
  // end.
  char digits[kMaxNumberLength + 1];
  // Small doses get a third decimal: 0.05 gives 0.050, and 0.25 stays 0.25.
  const char* end = dose < 0.1 ? writeFixed<3>(digits, dose) : writeFixed<2>(digits, dose);
  return std::u8string(static_cast<const char*>(digits), end);
}

std::u8string isoDate(Date date) {
  return numberText(date.year) + u8"-" + twoDigits(date.month) + u8"-" + twoDigits(date.day);
}

std::u8string dateText(Date date) { return dayAndMonth(date) + u8" " + numberText(date.year); }

std::u8string fromToText(Date from, Date to) { return dateRange(from, to, u8"с ", u8" по "); }

std::u8string_view weekdayName(Weekday weekday) {
  assert(isWeekday(weekday));
  return kWeekdayNames[static_cast<std::size_t>(weekday)];
}

// Begins a new plan with one entry, day 0 without halves, so days_ is not empty even if nothing is
// recorded. Clearing keeps the vectors' capacity for the next plan.
void PlanCalendar::start(Weekday startWeekday) {
  assert(isWeekday(startWeekday));
  startWeekday_ = startWeekday;
  overflowed_ = false;
  days_.assign(1, {0, 0, -1});
  minutes_.clear();
  doses_.clear();
  weekCloses_.clear();
  rows_.clear();
}

// Builds the rows from the recorded days, so it has to run after the last half is in and before
// rowOf() or calendarRowJson(). After an overflow no rows are left, and rowOf() finds nothing.
void PlanCalendar::finish() {
  rows_.clear();
  if (overflowed_) {
    // Nothing half kept: the memory goes back at once.
    days_.assign(1, {0, 0, -1});
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<std::uint16_t>().swap(minutes_);
    std::vector<double>().swap(doses_);
    return;
  }
  const unsigned lastWeek = weekOf(lastDay());
  std::vector<bool> weekHasAHalf(lastWeek + 1, false);
  for (std::size_t i = 0; i < days_.size(); ++i) {
    // A day stores only where its halves begin. They end where the next held day's begin, or at
    // the end of minutes_ for the last day.
    const std::size_t end = i + 1 < days_.size() ? days_[i + 1].firstHalf : minutes_.size();
    if (end > days_[i].firstHalf) weekHasAHalf[weekOf(days_[i].day)] = true;
  }
  for (unsigned week = 0; week <= lastWeek; ++week) {
    // Neighbouring empty weeks share one row, while a week with halves has its own: if only weeks
    // 0 and 3 of four have halves, the rows are 0, 1 to 2, and 3.
    const bool empty = !weekHasAHalf[week];
    if (empty && !rows_.empty() && rows_.back().empty) {
      rows_.back().lastWeek = week;
    } else {
      rows_.push_back({week, week, empty});
    }
  }
}

std::optional<std::size_t> PlanCalendar::rowOf(unsigned day) const {
  if (day > lastDay()) return std::nullopt;
  const unsigned week = weekOf(day);
  // Finds the first row that starts after the week; the one before it holds the week, since the
  // rows adjoin without gaps. With rows starting at weeks 0, 1 and 3, week 2 gives row 1.
  const auto found =
      std::upper_bound(rows_.begin(), rows_.end(), week,
                       [](unsigned wanted, const Row& row) { return wanted < row.firstWeek; });
  if (found == rows_.begin()) return std::nullopt;
  return static_cast<std::size_t>(found - rows_.begin() - 1);
}

// The index of the first half on or after `day`. A day that is not held gives the next held day's
// first half, and one past them all gives the number of halves. The search needs days_ in
// ascending order.
std::uint32_t PlanCalendar::halvesFrom(unsigned day) const {
  const auto found =
      std::lower_bound(days_.begin(), days_.end(), day,
                       [](const Day& held, unsigned wanted) { return held.day < wanted; });
  return found == days_.end() ? static_cast<std::uint32_t>(minutes_.size()) : found->firstHalf;
}

std::pair<std::uint32_t, std::uint32_t> PlanCalendar::halvesOn(unsigned day) const {
  const auto found =
      std::lower_bound(days_.begin(), days_.end(), day,
                       [](const Day& held, unsigned wanted) { return held.day < wanted; });
  // A day that is not held has no halves. The range is half-open, so {0, 0} is simply empty.
  if (found == days_.end() || found->day != day) return {0, 0};
  const auto next = found + 1;
  const auto end =
      next == days_.end() ? static_cast<std::uint32_t>(minutes_.size()) : next->firstHalf;
  return {found->firstHalf, end};
}

// Expects a row index below rows().size(), as rowOf() returns. Both forms carry "heading", "week"
// and "empty", and "empty" tells the reader which other fields to expect.
std::string calendarRowJson(const PlanCalendar& calendar, std::size_t row,
                            const std::optional<Date>& startDate) {
  assert(row < calendar.rows().size());
  const PlanCalendar::Row& which = calendar.rows()[row];
  return which.empty ? emptyRowJson(calendar, which, startDate)
                     : weekRowJson(calendar, which.firstWeek, startDate);
}

}  // namespace taper
