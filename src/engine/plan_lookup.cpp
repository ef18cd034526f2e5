// Plans run to find one thing in them: their lines go nowhere.
#include "engine/plan_lookup.h"

#include <climits>

#include "engine/schedule_loop.h"

namespace taper {

namespace {

// A line writer that writes nothing and keeps count: each half with its clock, and the
// days turned to. Stops the plan (as a failed write would) once `done` says so.
template <class Done>
class Lookout {
 public:
  Lookout(std::int64_t maxHalves, Done done) : maxHalves_(maxHalves), done_(done) {}

  void writeRateBlock(double) {}
  void writeHalf(unsigned minuteOfDay, double dose) {
    if (stopped_) return;
    const long long clock =
        static_cast<long long>(day_) * schedule_loop::kMinutesPerDay + minuteOfDay;
    if (done_(clock, dose)) {
      stopped_ = true;
      found_ = true;
    } else if (++halves_ >= maxHalves_) {
      stopped_ = true;
    }
  }
  void writeDayClose(Weekday, int) {}
  void writeWeekClose(int) {}
  void turnedToDay(unsigned day) {
    day_ = day;
    ++daysTurned_;
  }
  bool failed() const { return stopped_; }

  LookupEnd end() const {
    return found_ ? LookupEnd::kFound : stopped_ ? LookupEnd::kTooLong : LookupEnd::kPlanEnded;
  }
  long long daysTurned() const { return daysTurned_; }

 private:
  std::int64_t maxHalves_;
  Done done_;
  std::int64_t halves_ = 0;
  unsigned day_ = 0;
  long long daysTurned_ = 0;
  bool stopped_ = false;
  bool found_ = false;
};

}  // namespace

HalfAt findHalfFrom(const TaperInputs& inputs, long long clock, std::int64_t maxHalves) {
  HalfAt at;
  // The last half seen, where the plan's days end it first.
  long long lastClock = -1;
  double lastDose = 0;
  Lookout lookout(maxHalves, [&](long long halfClock, double dose) {
    if (halfClock < clock) {
      lastClock = halfClock;
      lastDose = dose;
      return false;
    }
    at.clock = halfClock;
    at.dose = dose;
    return true;
  });
  const PlanSummary summary = schedule_loop::runPlan(inputs, lookout);
  at.end = lookout.end();
  at.beforeClock = lastClock;
  if (at.end == LookupEnd::kPlanEnded && summary.end == ScheduleEnd::kDaysUsedUp &&
      lastClock >= 0) {
    at.daysUsedUp = true;
    at.clock = lastClock;
    at.dose = lastDose;
  }
  return at;
}

HalvesSpan halvesBefore(const TaperInputs& inputs, long long clock, std::int64_t maxHalves) {
  HalvesSpan span;
  bool any = false;
  Lookout lookout(maxHalves, [&](long long halfClock, double dose) {
    if (halfClock >= clock) return true;
    if (!any) {
      span.firstClock = halfClock;
      span.firstDose = dose;
      any = true;
    }
    span.lastClock = halfClock;
    span.lastDose = dose;
    return false;
  });
  schedule_loop::runPlan(inputs, lookout);
  const LookupEnd end = lookout.end();
  span.end = end == LookupEnd::kTooLong ? end : any ? LookupEnd::kFound : LookupEnd::kPlanEnded;
  return span;
}

DaysToZero daysToZero(const TaperInputs& inputs, std::int64_t maxHalves) {
  TaperInputs endless = inputs;
  endless.dayBudget = INT_MAX;
  Lookout lookout(maxHalves, [](long long, double) { return false; });
  const PlanSummary summary = schedule_loop::runPlan(endless, lookout);
  if (lookout.end() == LookupEnd::kTooLong) return {LookupEnd::kTooLong, 0};
  // Each day turned to uses one of the days asked for, and the plan goes on past a turn only
  // with one left: the days turned to and one more.
  if (summary.end != ScheduleEnd::kDoseUsedUp || summary.halves == 0 ||
      lookout.daysTurned() >= INT_MAX) {
    return {LookupEnd::kPlanEnded, 0};
  }
  return {LookupEnd::kFound, static_cast<int>(lookout.daysTurned() + 1)};
}

DaysToZero daysBefore(const TaperInputs& inputs, long long clock, std::int64_t maxHalves) {
  TaperInputs endless = inputs;
  endless.dayBudget = INT_MAX;
  long long lastDay = -1;
  long long days = 0;
  Lookout lookout(maxHalves, [&](long long halfClock, double) {
    if (halfClock >= clock) return true;
    if (halfClock / schedule_loop::kMinutesPerDay != lastDay) {
      lastDay = halfClock / schedule_loop::kMinutesPerDay;
      ++days;
    }
    return false;
  });
  schedule_loop::runPlan(endless, lookout);
  if (lookout.end() == LookupEnd::kTooLong) return {LookupEnd::kTooLong, 0};
  if (days == 0 || days >= INT_MAX) return {LookupEnd::kPlanEnded, 0};
  return {LookupEnd::kFound, static_cast<int>(days)};
}

}  // namespace taper
