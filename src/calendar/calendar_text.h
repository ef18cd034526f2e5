// The calendar's texts for the page: its rows as JSON, and the lines around it.
#pragma once

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "calendar/dates.h"
#include "engine/schedule.h"

namespace taper {

/// "08:05" for a minute of the day.
std::u8string clockText(unsigned minute);
/// "14 декабря 2026 в 08:00", or "на 3-й день в 08:00" without a start date: when the half at
/// minute `minute` of calendar day `day` is taken.
std::u8string momentText(const std::optional<Date>& startDate, unsigned day, unsigned minute);
/// When the next half is, `days` days from today, on `date`: "сегодня в 16:23", "завтра в
/// 08:00", its date. A night one says so, for a person asleep would miss it, and past midnight
/// in words that cannot be taken for the night after that day: "этой ночью в 02:05", "в ночь на
/// завтра, в 01:53", "в ночь на 16 января 2027, в 03:48"; before it, "завтра в 23:15 (ночью)".
std::u8string nextHalfWhen(Date date, long days, unsigned minute);

/// Appends `text` as a JSON string; and as a field `"name":"text"`.
void appendJson(std::string& out, std::u8string_view text);
void appendField(std::string& out, std::string_view name, std::u8string_view text);

/// A JSON object written field by field, the commas between the fields its own.
class JsonObject {
 public:
  JsonObject& text(std::string_view name, std::u8string_view value);
  JsonObject& number(std::string_view name, long long value);
  JsonObject& boolean(std::string_view name, bool value);
  /// A value already written as JSON (an array, an object).
  JsonObject& raw(std::string_view name, std::string_view json);
  /// The object, closed.
  std::string done() const;

 private:
  void name(std::string_view name);
  std::string out_ = "{";
};

/// A daily dose as the calendar shows it: two decimals ("1.73"), three below 0.1 ("0.045"),
/// where the doses of a taper's last weeks would all be 0.0x.
std::u8string doseText(double dose);

/// "на 0.125 табл. за неделю" for a reduction (or rise) of `amount` tablets a week, above 0: as
/// typed, or worked out (a share of the dose) and then "примерно на 0.0246 табл. за неделю".
std::u8string weeklyAmountText(double amount);
/// "Первая половинка — 14 декабря 2026 в 08:00." (without a start date, "на 1-й день"); empty
/// for a plan without a half.
std::u8string calendarFirstText(const PlanCalendar& calendar, const std::optional<Date>& startDate);
/// How the plan of `summary` ends, after its last row: where the dose runs out (as past once
/// minute `nowClock` of the plan's clock is after it), or that the days asked for ran out with
/// the dose still above zero and the plan is to be made longer; empty for a plan without a
/// half.
std::u8string calendarEndText(const PlanCalendar& calendar, const PlanSummary& summary,
                              const std::optional<Date>& startDate, long long nowClock = LLONG_MIN);

/// How many of the plan's halves fall at night, from 23:00 to 07:00, and when the first of
/// them is; empty for a plan without a half.
std::u8string calendarNightText(const PlanCalendar& calendar, const std::optional<Date>& startDate);

/// Why a plan too long for its calendar is shown without one, and where the whole of it is
/// (the files of its parts, for one of `parts` parts); empty where the calendar is whole.
std::u8string calendarWithheldText(const PlanCalendar& calendar, std::size_t parts);

/// Where the plan of `summary` stands at minute `minute` of `today` by the device's clock:
/// "Следующая половинка — сегодня в 16:23." ("в ночь на завтра, в …", or its date), saying where
/// the first half has passed, or that all of them have and, where the plan stopped short of
/// zero, at what dose and how to go on; empty for a plan without a half.
std::u8string calendarNowText(const PlanCalendar& calendar, const PlanSummary& summary,
                              Date startDate, Date today, unsigned minute);

/// Row `row` of the calendar as JSON for the page: its heading, and either the text of a
/// run of weeks without a half or its seven days (each with its date where the plan has
/// `startDate`, its times, which of them are at night, and its count), the week's count and
/// the daily dose at its first half.
std::string calendarRowJson(const PlanCalendar& calendar, std::size_t row,
                            const std::optional<Date>& startDate);

}  // namespace taper
