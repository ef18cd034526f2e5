// The six answers and the limits and kinds they are given in: what the dialogue fills, the
// schedule plans from and the report writer writes.
#pragma once

#include <climits>

namespace taper {

/// The minutes between halves at a dose of one tablet a day: a day's 1440 minutes over
/// its two halves. At a dose of d tablets a day the interval is this over d.
inline constexpr int kIntervalAtOneTablet = 1440 / 2;
/// The largest daily dose a plan takes on, in tablets a day: the halves then come a minute
/// apart.
inline constexpr int kMaxDailyDose = 720;
static_assert(kIntervalAtOneTablet / kMaxDailyDose == 1, "a minute between halves at the most");
/// The last minute the schedule clock holds, counted from midnight of the start day: it is
/// an int, so a half at 2^31 minutes or later cannot be placed.
inline constexpr int kLastClockMinute = INT_MAX;

/// Weekday index: 0 = Monday ... 6 = Sunday.
using Weekday = int;
inline constexpr int kDaysPerWeek = 7;

/// True when `weekday` names a row of the weekday tables.
constexpr bool isWeekday(int weekday) { return weekday >= 0 && weekday < kDaysPerWeek; }

/// The six answers of the dialogue.
struct TaperInputs {
  double startDose = 0;        ///< tablets per day at the start
  Weekday startWeekday = 0;    ///< weekday index of the start
  int startHour = 0;           ///< may exceed 23: counts from midnight of the start day
  int startMinute = 0;         ///< may exceed 59
  double weeklyReduction = 0;  ///< tablets per day taken off per week; may be negative
  int dayBudget = 0;           ///< days to plan; 0 or less acts as 1
};

}  // namespace taper
