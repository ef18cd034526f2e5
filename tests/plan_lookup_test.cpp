#include "engine/plan_lookup.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

#include "calendar/calendar.h"
#include "engine/report.h"
#include "engine/schedule.h"

namespace taper {
namespace {

// Plans of every shape a lookup meets: halves hours apart, days apart, a start moved past
// midnight, a dose that stays, one that grows, one cut by its days.
const std::vector<TaperInputs> kPlans = {
    {2, 0, 8, 0, 0.25, 30},                                  // the README's
    {1.5, 3, 23, 59, 0.125, 9}, {0.3, 6, 22, 30, 0.05, 40},  // halves more than a day apart
    {1, 6, 25, 0, 0.5, 5},  // a Sunday start at 25:00: the start day closed with none
    {1, 0, 8, 0, 0, 4},     // the dose stays
    {1, 4, 7, 5, -0.5, 6},  // the dose grows
    {1, 0, 8, 0, 14, 3},    // the reduction leaves 2^-60, then ends the plan
};

struct Half {
  long long clock;
  double dose;
};

// Every half of a plan as its calendar keeps it.
std::vector<Half> halvesOf(const TaperInputs& inputs) {
  MemorySink sink;
  Report report(sink);
  PlanCalendar calendar;
  recordPlan(inputs, report, calendar);
  std::vector<Half> halves;
  for (std::uint32_t half = 0; half < calendar.minutes().size(); ++half) {
    halves.push_back(
        {static_cast<long long>(calendar.dayOfHalf(half)) * 1440 + calendar.minutes()[half],
         calendar.doses()[half]});
  }
  return halves;
}

TEST(PlanLookup, FindsTheFirstHalfAtOrAfterAMinute) {
  for (const TaperInputs& inputs : kPlans) {
    const std::vector<Half> halves = halvesOf(inputs);
    ASSERT_FALSE(halves.empty());
    // Each half's own minute, the minute after it, and the minute before it.
    for (std::size_t i = 0; i < halves.size(); ++i) {
      for (const long long clock : {halves[i].clock - 1, halves[i].clock, halves[i].clock + 1}) {
        std::size_t expected = i;
        while (expected < halves.size() && halves[expected].clock < clock) ++expected;
        const HalfAt at = findHalfFrom(inputs, clock, INT64_MAX);
        SCOPED_TRACE(::testing::Message() << "dose " << inputs.startDose << ", clock " << clock);
        if (expected == halves.size()) {
          EXPECT_EQ(at.end, LookupEnd::kPlanEnded);
          continue;
        }
        ASSERT_EQ(at.end, LookupEnd::kFound);
        EXPECT_EQ(at.clock, halves[expected].clock);
        // The very bits the plan holds, not a copy rounded on the way.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(at.dose),
                  std::bit_cast<std::uint64_t>(halves[expected].dose));
      }
    }
    EXPECT_EQ(findHalfFrom(inputs, -5, INT64_MAX).clock, halves.front().clock);
  }
}

TEST(PlanLookup, GoesThroughNoMoreHalvesThanAllowed) {
  const TaperInputs inputs{2, 0, 8, 0, 0.25, 30};
  const std::vector<Half> halves = halvesOf(inputs);
  // The tenth half is the last one a search of ten may look at.
  EXPECT_EQ(findHalfFrom(inputs, halves[9].clock, 10).end, LookupEnd::kFound);
  EXPECT_EQ(findHalfFrom(inputs, halves[10].clock, 10).end, LookupEnd::kTooLong);
  // No half: nothing to find, however far it looks.
  EXPECT_EQ(findHalfFrom({0, 0, 8, 0, 0.25, 3}, 0, INT64_MAX).end, LookupEnd::kPlanEnded);
}

// The days found are the fewest with which the plan runs to its end.
TEST(PlanLookup, DaysToZeroAreTheFewestThatEndThePlanByItsDose) {
  const std::vector<TaperInputs> plans = {
      {2, 0, 8, 0, 0.25, 0},  {1.5, 3, 23, 59, 0.5, 0}, {0.3, 6, 22, 30, 0.05, 0},
      {1, 6, 25, 0, 0.5, 0},  {1, 0, 8, 0, 14, 0},      {0.01, 2, 0, 0, 0.001, 0},
      {1.5, 0, 8, 0, 1.5, 0}, {3, 6, 23, 0, 7, 0},
  };
  for (TaperInputs inputs : plans) {
    SCOPED_TRACE(::testing::Message()
                 << "dose " << inputs.startDose << ", reduction " << inputs.weeklyReduction);
    const DaysToZero found = daysToZero(inputs, INT64_MAX);
    ASSERT_EQ(found.end, LookupEnd::kFound);
    MemorySink sink;
    Report report(sink);
    inputs.dayBudget = found.days;
    EXPECT_EQ(runSchedule(inputs, report).end, ScheduleEnd::kDoseUsedUp);
    if (found.days > 1) {
      inputs.dayBudget = found.days - 1;
      EXPECT_EQ(runSchedule(inputs, report).end, ScheduleEnd::kDaysUsedUp);
    }
  }
}

TEST(PlanLookup, DaysToZeroWhereTheDoseNeverGetsThere) {
  struct Case {
    TaperInputs inputs;
    std::int64_t maxHalves;
    LookupEnd end;
  };
  for (const auto& [inputs, maxHalves, end] : std::initializer_list<Case>{
           {{1, 0, 8, 0, 0, 1}, 1000, LookupEnd::kTooLong},            // a dose that stays
           {{1, 0, 8, 0, -0.5, 1}, INT64_MAX, LookupEnd::kPlanEnded},  // grows past the limit
           {{0, 0, 8, 0, 0.25, 1}, INT64_MAX, LookupEnd::kPlanEnded},  // no half at all
           {{2, 0, 8, 0, 0.25, 1}, 50, LookupEnd::kTooLong},
           // Halves 28 weeks apart with no reduction: the clock runs out, not the dose.
           {{1.0 / 392, 0, 0, 0, 0, 1}, INT64_MAX, LookupEnd::kPlanEnded},
       }) {
    SCOPED_TRACE(::testing::Message() << "dose " << inputs.startDose);
    EXPECT_EQ(daysToZero(inputs, maxHalves).end, end);
  }
}

}  // namespace
}  // namespace taper
