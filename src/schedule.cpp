#include "schedule.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

#include "plan_arithmetic.h"

namespace taper {

namespace {

constexpr unsigned kMinutesPerHour = 60;
constexpr unsigned kMinutesPerDay = 1440;
// The double nearest to 1/10080: the reduction per minute is applied as a product with it.
constexpr double kPerMinuteOfWeek = 1.0 / 10080;

struct ScheduleState {
  double dose;
  double elapsedMinutes = 0.0;  // unrounded minutes from the start to the next intake
  Weekday prevWeekday;
  int dayHalves = 0;
  int weekHalves = 0;
  int daysLeft;
};

}  // namespace

bool clockMinute(long long startOffset, double elapsed, int& minute) {
  assert(startOffset >= 0 && startOffset <= INT_MAX && !(elapsed < 0));
  if (!(elapsed < 0x1p31)) return false;  // NaN and infinity included
  // Below 2^32 the two 64-bit sums are within 2^-32 of the exact sum, so they give the
  // exact sum's minute unless its fraction lies that close to one half; only then is the
  // 64-bit arithmetic needed.
  const double whole = static_cast<double>(static_cast<long long>(elapsed));
  const double fraction = elapsed - whole;  // exact
  std::uint64_t t;
  if (std::fabs(fraction - 0.5) > 0x1p-30) {
    t = static_cast<std::uint64_t>(startOffset + static_cast<long long>(whole)) +
        (fraction > 0.5 ? 1 : 0);
  } else {
    t = exact::truncatedHalfUpSum(static_cast<double>(startOffset), elapsed);
  }
  if (t > INT_MAX) return false;
  minute = static_cast<int>(t);
  return true;
}

ScheduleEnd runSchedule(const TaperInputs& inputs, Report& report) {
  const long long startOffset =
      static_cast<long long>(inputs.startHour) * kMinutesPerHour + inputs.startMinute;
  const bool validStart =
      isWeekday(inputs.startWeekday) && startOffset >= 0 && startOffset <= INT_MAX;
  if (!validStart) return ScheduleEnd::kInvalidStart;

  // A budget of 0 or less acts as 1; clamping also keeps the count from underflowing.
  ScheduleState state{.dose = inputs.startDose,
                      .prevWeekday = inputs.startWeekday,
                      .daysLeft = std::max(inputs.dayBudget, 1)};

  // The interval depends on the dose alone: it is worked out again only when the dose
  // changes, which it never does without a reduction.
  double intervalDose = 0.0;  // the dose `interval` belongs to; never a dose in the loop
  double interval = 0.0;
  const bool noReduction = inputs.weeklyReduction == 0.0;
  // The day of the last intake on the clock, whose minutes 0 ... 1439 are midnight of the
  // start day: most intakes fall on it, and need no weekday worked out.
  unsigned dayStart = 0;
  unsigned dayEnd = kMinutesPerDay;

  while (state.dose > 0.0) {
    if (state.dose > kMaxDailyDose) return ScheduleEnd::kDoseLimit;

    // The clock rounded to the nearest minute (half up: it is never negative).
    int minuteOfPlan;
    if (!clockMinute(startOffset, state.elapsedMinutes, minuteOfPlan)) {
      return ScheduleEnd::kClockLimit;
    }
    // The clock is never negative: unsigned division is the same, and cheaper.
    const auto clock = static_cast<unsigned>(minuteOfPlan);

    if (clock >= dayEnd) {
      const unsigned day = clock / kMinutesPerDay;
      dayStart = day * kMinutesPerDay;
      dayEnd = dayStart + kMinutesPerDay;  // at most INT_MAX + 1440: no wrap
      // Both terms are non-negative, so the index is 0 ... 6 by construction.
      const Weekday weekday =
          static_cast<Weekday>((day + static_cast<unsigned>(inputs.startWeekday)) % kDaysPerWeek);
      assert(isWeekday(weekday));
      // A gap of whole weeks lands on the same weekday: that closes no day.
      if (weekday != state.prevWeekday) {
        --state.daysLeft;
        report.writeDayClose(state.prevWeekday, state.dayHalves);
        state.dayHalves = 0;
        if (weekday < state.prevWeekday) {
          report.writeWeekClose(state.weekHalves);
          state.weekHalves = 0;
          if (state.daysLeft < 1) return ScheduleEnd::kDaysUsedUp;
          report.writeRateBlock(inputs.weeklyReduction);
        }
        if (state.daysLeft < 1) return ScheduleEnd::kDaysUsedUp;
      }
      state.prevWeekday = weekday;
    }
    const unsigned minuteOfDay = clock - dayStart;

    ++state.weekHalves;
    ++state.dayHalves;

    // The next interval, clock and dose, each rounded to double where it is stored. Worked
    // out before the intake's line is written, so that the formatting overlaps this chain
    // of dependent operations.
    if (state.dose != intervalDose) {
      intervalDose = state.dose;
      interval = intervalFor(state.dose);
    }
    // A dose this small puts the next half beyond any clock; the run ends after this
    // intake, and the values worked out from a stand-in step are never used.
    const bool intervalFits = std::isfinite(interval);
    const double step = intervalFits ? interval : 0.0;
    const double nextElapsed = roundedSum(state.elapsedMinutes, step);
    // Without a reduction the dose minus (interval · 0) · K is the dose itself, exactly.
    const double nextDose =
        noReduction ? state.dose
                    : reducedDose(state.dose, step, inputs.weeklyReduction, kPerMinuteOfWeek);

    report.writeIntake(static_cast<int>(minuteOfDay / kMinutesPerHour),
                       static_cast<int>(minuteOfDay % kMinutesPerHour), state.dose);
    if (report.failed()) return ScheduleEnd::kReportFailed;
    if (!intervalFits) return ScheduleEnd::kClockLimit;
    state.elapsedMinutes = nextElapsed;
    state.dose = nextDose;
  }
  return ScheduleEnd::kDoseUsedUp;
}

}  // namespace taper
