// The plan as a calendar: each half's minute and dose and each day's and week's close, kept
// while the plan is written, laid out by calendar week, with dates where the plan has a
// start date.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report.h"
#include "report_intake.h"
#include "taper.h"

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
/// A daily dose as the calendar shows it: two decimals ("1.73"), three below 0.1 ("0.045"),
/// where the doses of a taper's last weeks would all be 0.0x.
std::u8string doseText(double dose);
/// "1 половинка", "2 половинки", "5 половинок": `count` and the noun's form that agrees.
std::u8string countedText(long long count, std::u8string_view one, std::u8string_view few,
                          std::u8string_view many);
/// "с 16 по 29 декабря 2026", "с 30 ноября по 6 декабря 2026",
/// "с 28 декабря 2026 по 3 января 2027".
std::u8string fromToText(Date from, Date to);
/// "понедельник" ... "воскресенье": the weekday as shown beside a date.
std::u8string_view weekdayName(Weekday weekday);

/// What a plan held, day by day, as told by the schedule through a CalendarRecorder.
class PlanCalendar {
 public:
  /// A calendar day of the plan that a half fell on, or that was closed.
  struct Day {
    unsigned day;             ///< from the start day, which is 0
    std::uint32_t firstHalf;  ///< the index of its first half
    int closedHalves;         ///< the count its close gave; -1 where it was not closed
  };
  /// One line of the calendar: a week with a half, or a run of weeks without one.
  struct Row {
    unsigned firstWeek;  ///< weeks from the start's (Monday to Sunday), which is 0
    unsigned lastWeek;   ///< the same as firstWeek for a week with a half
    bool empty;
  };

  /// Keeps at most `maxHalves` halves; a longer plan leaves the calendar incomplete.
  explicit PlanCalendar(std::size_t maxHalves = UINT32_MAX)
      : maxHalves_(std::min<std::size_t>(maxHalves, UINT32_MAX)) {}

  /// Empties it for a plan that starts on `startWeekday`.
  void start(Weekday startWeekday);
  /// Lays out the rows, once the plan is written.
  void finish();

  void addHalf(unsigned minuteOfDay, double dose) {
    if (minutes_.size() < maxHalves_) [[likely]] {
      minutes_.push_back(static_cast<std::uint16_t>(minuteOfDay));
      doses_.push_back(dose);
    } else {
      overflowed_ = true;
    }
  }
  void closeDay(int halves) { days_.back().closedHalves = halves; }
  void closeWeek(int halves) { weekCloses_.push_back(halves); }
  void beginDay(unsigned day) {
    days_.push_back({day, static_cast<std::uint32_t>(minutes_.size()), -1});
  }

  /// False when the plan had more halves than it keeps: then it offers nothing.
  bool complete() const { return !overflowed_; }
  Weekday startWeekday() const { return startWeekday_; }
  const std::vector<Day>& days() const { return days_; }
  const std::vector<std::uint16_t>& minutes() const { return minutes_; }
  const std::vector<double>& doses() const { return doses_; }
  /// The week closes as written, one per calendar week from the start's, in order.
  const std::vector<int>& weekCloses() const { return weekCloses_; }
  const std::vector<Row>& rows() const { return rows_; }

  /// The last calendar day of the plan: that of its last half or its last close.
  unsigned lastDay() const { return days_.back().day; }
  unsigned weekOf(unsigned day) const {
    return (day + static_cast<unsigned>(startWeekday_)) / kDaysPerWeek;
  }
  /// The row that holds calendar day `day`; nothing past the plan's last day.
  std::optional<std::size_t> rowOf(unsigned day) const;
  /// The index of the first half on calendar day `day` or later (all of them, past the last).
  std::uint32_t halvesFrom(unsigned day) const;
  /// The halves of calendar day `day`: the indexes [first, second).
  std::pair<std::uint32_t, std::uint32_t> halvesOn(unsigned day) const;

 private:
  std::size_t maxHalves_;
  bool overflowed_ = false;
  Weekday startWeekday_ = 0;
  std::vector<Day> days_{{0, 0, -1}};
  std::vector<std::uint16_t> minutes_;  // each half's minute of its day
  std::vector<double> doses_;           // each half's dose
  std::vector<int> weekCloses_;
  std::vector<Row> rows_;
};

/// Writes the plan's lines to a report and keeps their events in a calendar.
class CalendarRecorder {
 public:
  CalendarRecorder(Report& report, PlanCalendar& calendar) : report_(report), calendar_(calendar) {}

  void writeRateBlock(double weeklyReduction) { report_.writeRateBlock(weeklyReduction); }
  void writeIntake(unsigned minuteOfDay, double dose) {
    report_.writeIntake(minuteOfDay, dose);
    calendar_.addHalf(minuteOfDay, dose);
  }
  void writeDayClose(Weekday weekday, int dayHalves) {
    report_.writeDayClose(weekday, dayHalves);
    calendar_.closeDay(dayHalves);
  }
  void writeWeekClose(int weekHalves) {
    report_.writeWeekClose(weekHalves);
    calendar_.closeWeek(weekHalves);
  }
  void turnedToDay(unsigned day) { calendar_.beginDay(day); }
  bool failed() const { return report_.failed(); }

 private:
  Report& report_;
  PlanCalendar& calendar_;
};

/// Row `row` of the calendar as JSON for the page: its heading, and either the text of a
/// run of weeks without a half or its seven days (each with its date where the plan has
/// `startDate`, its times and its count), the week's count and the dose at its first half.
std::string calendarRowJson(const PlanCalendar& calendar, std::size_t row,
                            const std::optional<Date>& startDate);

}  // namespace taper
