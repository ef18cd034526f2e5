// What a plan holds at a moment, or how long it runs, found by running its schedule without
// writing a line: the dose a plan has by now, the days it needs to reach zero.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/inputs.h"

namespace taper {

/// How a search through a plan's halves came out.
enum class LookupEnd {
  kFound,      ///< what was looked for
  kPlanEnded,  ///< the plan ends first (its days, its dose, or a limit)
  kTooLong,    ///< more than the halves the search was allowed to go through
};

/// A half of a plan: when it falls and the daily dose in force at it, exactly as the schedule
/// holds it.
struct HalfAt {
  LookupEnd end = LookupEnd::kPlanEnded;
  long long clock = 0;  ///< minutes from midnight of the start day
  double dose = 0;
  /// kPlanEnded by the plan's days: `clock` and `dose` are then its last half's.
  bool daysUsedUp = false;
  /// The clock of the last half before the minute looked for; -1 for none.
  long long beforeClock = -1;
};

/// The first half of the plan of `inputs` at minute `clock` of its clock or later, going
/// through at most `maxHalves` halves.
HalfAt findHalfFrom(const TaperInputs& inputs, long long clock, std::int64_t maxHalves);

/// The first half of the plan of `inputs` and the last before minute `clock` of its clock, as
/// the schedule holds them; found where it has a half before `clock` within `maxHalves`.
struct HalvesSpan {
  LookupEnd end = LookupEnd::kPlanEnded;
  long long firstClock = 0, lastClock = 0;
  double firstDose = 0, lastDose = 0;
};
HalvesSpan halvesBefore(const TaperInputs& inputs, long long clock, std::int64_t maxHalves);

/// The day count that makes the plan of `inputs` run until its dose is used up, counted as
/// the days question counts them (the plan with one day fewer stops with the dose above
/// zero). Found only where the dose reaches zero within `maxHalves` halves and the clock.
struct DaysToZero {
  LookupEnd end = LookupEnd::kPlanEnded;
  int days = 0;
};
DaysToZero daysToZero(const TaperInputs& inputs, std::int64_t maxHalves);

/// The day count that makes the plan of `inputs` hold every half it has before minute `clock`
/// of its clock (its days not counted), counted as the days question counts them: the days
/// with such a half. Its last day is then held whole: the halves of that day after `clock`
/// too. Found (1 or more) only where a half comes before `clock` within `maxHalves` halves.
DaysToZero daysBefore(const TaperInputs& inputs, long long clock, std::int64_t maxHalves);

}  // namespace taper
