// The schedule's loop, for each kind of line writer: the report alone (schedule.cpp) and the
// report with a calendar of its events (calendar.cpp). Only those two include it.
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <concepts>

#include "engine/plan_arithmetic.h"
#include "engine/report_half.h"
#include "engine/schedule.h"

namespace taper::schedule_loop {

constexpr unsigned kMinutesPerHour = 60;
constexpr unsigned kMinutesPerDay = 1440;

/// What the loop writes its lines to: the report alone, or the report with a calendar
/// beside it. Every hook is required, an empty one where a writer has nothing to do, so
/// that a hook renamed on one side fails to compile instead of going unheard.
template <class Lines>
concept LineWriter = requires(Lines& lines, const Lines& written, unsigned number, double dose,
                              Weekday weekday, int halves) {
  lines.writeRateBlock(dose);
  lines.writeHalf(number, dose);
  lines.writeDayClose(weekday, halves);
  lines.writeWeekClose(halves);
  lines.turnedToDay(number);  // a calendar day with a half, before its first
  { written.failed() } -> std::same_as<bool>;
};

struct ScheduleState {
  double dose;
  double elapsedMinutes = 0.0;  // unrounded minutes from the start to the next half
  Weekday weekday;              // of the calendar day of the last half
  unsigned week = 0;            // calendar weeks from the Monday of the start's week
  unsigned dayStart = 0;        // the clock at that day's midnight
  int dayHalves = 0;
  int weekHalves = 0;
  int daysLeft;
};

// A half falls on `day`, a later calendar day than the last one (whatever its weekday:
// a gap of whole weeks closes the day too). Closes the last day, and its week where `day`
// lies in a later one; then opens each week up to `day`'s with its rate block, a week
// without a half closed with 0, so that counting the blocks gives the week of each half.
// Such weeks use up none of the days. False, once the day (and a week that ended with it)
// is closed, where the days asked for are used up.
template <LineWriter Lines>
bool turnToDay(unsigned day, const TaperInputs& inputs, ScheduleState& state, Lines& report) {
  // Both terms are non-negative, so the weekday is 0 ... 6 by construction.
  const unsigned daysFromMonday = day + static_cast<unsigned>(inputs.startWeekday);
  const unsigned week = daysFromMonday / kDaysPerWeek;
  const bool laterWeek = week > state.week;
  --state.daysLeft;
  report.writeDayClose(state.weekday, state.dayHalves);
  state.dayHalves = 0;
  if (laterWeek) {
    report.writeWeekClose(state.weekHalves);
    state.weekHalves = 0;
  }
  if (state.daysLeft < 1) return false;
  if (laterWeek) {
    report.writeRateBlock(inputs.weeklyReduction);
    for (unsigned empty = state.week + 1; empty < week; ++empty) {
      report.writeWeekClose(0);
      report.writeRateBlock(inputs.weeklyReduction);
    }
  }
  report.turnedToDay(day);
  state.weekday = static_cast<Weekday>(daysFromMonday % kDaysPerWeek);
  state.week = week;
  state.dayStart = day * kMinutesPerDay;  // at most kLastClockMinute: no wrap
  return true;
}

/// runSchedule for any line writer: the Report, or one that keeps each line's event beside
/// it.
template <LineWriter Lines>
PlanSummary runPlan(const TaperInputs& inputs, Lines& report) {
  const long long startOffset =
      static_cast<long long>(inputs.startHour) * kMinutesPerHour + inputs.startMinute;
  assert(isWeekday(inputs.startWeekday) && startOffset >= 0 && startOffset <= kLastClockMinute);
  PlanSummary summary;
  const auto ended = [&summary](ScheduleEnd end) {
    summary.end = end;
    return summary;
  };

  report.writeRateBlock(inputs.weeklyReduction);
  // A budget of 0 or less acts as 1; clamping also keeps the count from underflowing.
  ScheduleState state{.dose = inputs.startDose,
                      .weekday = inputs.startWeekday,
                      .daysLeft = std::max(inputs.dayBudget, 1)};
  // Without a reduction the dose stays as it is, exactly (it loses (interval · 0) · K), and
  // so does its interval.
  const bool doseChanges = inputs.weeklyReduction != 0.0;
  double interval = -1;  // the current dose's; below 0 until it is first worked out

  while (state.dose > 0.0) {
    if (state.dose > kMaxDailyDose) return ended(ScheduleEnd::kDoseLimit);

    // The clock rounded to the nearest minute (half up: it is never negative).
    int minuteOfPlan;
    if (!clockMinute(startOffset, state.elapsedMinutes, minuteOfPlan)) {
      return ended(ScheduleEnd::kClockLimit);
    }
    // The clock is never negative: unsigned division is the same, and cheaper. Most
    // halves fall on the last one's day, and need no weekday worked out.
    const auto clock = static_cast<unsigned>(minuteOfPlan);
    // The clock never goes back (intervals are positive, the roundings monotone), so the
    // difference below is the minutes since the day's midnight.
    assert(clock >= state.dayStart);
    if (clock - state.dayStart >= kMinutesPerDay &&
        !turnToDay(clock / kMinutesPerDay, inputs, state, report)) {
      return ended(ScheduleEnd::kDaysUsedUp);
    }

    if (state.dayHalves == 0) {
      ++summary.daysWithAHalf;
      summary.lastDayNumber = state.dayStart / kMinutesPerDay + 1;
    }
    ++summary.halves;
    ++state.weekHalves;
    ++state.dayHalves;

    const unsigned minuteOfDay = clock - state.dayStart;
    summary.nightHalves += isNight(minuteOfDay);
    if (doseChanges || interval < 0) interval = intervalFor(state.dose);
    if (!std::isfinite(interval)) [[unlikely]] {
      // A dose this small puts the next half beyond any clock: this half is the last.
      report.writeHalf(minuteOfDay, state.dose);
      return ended(report.failed() ? ScheduleEnd::kReportFailed : ScheduleEnd::kClockLimit);
    }
    // The next clock and dose, each rounded to double where it is stored. Worked out
    // before the half's line is written, so that the formatting overlaps this chain of
    // dependent operations.
    const double nextElapsed = roundedSum(state.elapsedMinutes, interval);
    const double nextDose =
        doseChanges ? reducedDose(state.dose, interval, inputs.weeklyReduction) : state.dose;

    report.writeHalf(minuteOfDay, state.dose);
    if (report.failed()) return ended(ScheduleEnd::kReportFailed);
    state.elapsedMinutes = nextElapsed;
    state.dose = nextDose;
  }
  // The loop ends here only after a half, unless it never ran: that half's day and
  // week are over, and no half follows to close them.
  if (summary.halves > 0) {
    report.writeDayClose(state.weekday, state.dayHalves);
    report.writeWeekClose(state.weekHalves);
    if (report.failed()) return ended(ScheduleEnd::kReportFailed);
  }
  return ended(ScheduleEnd::kDoseUsedUp);
}

}  // namespace taper::schedule_loop
