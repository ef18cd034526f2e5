// The taper schedule: when each half tablet is taken, and the dose in force then.
#pragma once

#include <cstdint>

#include "engine/inputs.h"

namespace taper {

class Report;

/// Why a run of the schedule ended.
enum class ScheduleEnd {
  kDoseUsedUp,    ///< the dose is no longer above zero
  kDaysUsedUp,    ///< the day budget is spent
  kClockLimit,    ///< the next half would come after kLastClockMinute; cut short
  kDoseLimit,     ///< the dose grew above kMaxDailyDose; cut short
  kReportFailed,  ///< a write to the report failed; the rest would have been thrown away
};

/// How a plan went: why it ended, and what it holds.
struct PlanSummary {
  ScheduleEnd end = ScheduleEnd::kDoseUsedUp;
  std::int64_t halves = 0;  ///< halves' lines written
  int daysWithAHalf = 0;    ///< calendar days with at least one half
  /// The calendar day of the last half as the plan counts its days, the start day being
  /// day 1; 0 without one. (The calendar's days count from 0.)
  unsigned lastDayNumber = 0;
  std::int64_t nightHalves = 0;  ///< halves from 23:00 to 06:59
};

/// Whether a half at `minuteOfDay` falls at night, from 23:00 to 07:00, when a person asleep
/// may miss it.
constexpr bool isNight(unsigned minuteOfDay) { return minuteOfDay - 7 * 60 >= 16 * 60; }

/// Writes the whole plan to `report`: the first rate block, every half, and every day and
/// week close. A day closes when a half falls on a later calendar day, a week when it
/// falls in a later week (from Monday), and both when the dose runs out; a week with no
/// half between two halves is written as a week of 0 halves.
/// Expects what the dialogue accepts: `startWeekday` 0 ... 6 and
/// 0 <= startHour · 60 + startMinute <= kLastClockMinute.
PlanSummary runSchedule(const TaperInputs& inputs, Report& report);

}  // namespace taper
