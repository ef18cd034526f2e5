// The parts of a changed plan, each found and recorded by the one schedule.
#include "calendar/chain.h"

#include <cassert>

#include "engine/dialogue.h"
#include "engine/plan_lookup.h"
#include "engine/schedule_loop.h"

namespace taper {

namespace {

constexpr long long kMinutesPerDay = schedule_loop::kMinutesPerDay;

// Keeps one part's halves in the calendar of the whole, on the first part's days, up to where
// the next part takes over; writes no line. Stops the part there, as a failed write would.
class PartRecorder {
 public:
  PartRecorder(PlanCalendar& calendar, const PlanPart& part) : calendar_(calendar), part_(part) {}

  void writeRateBlock(double) {}
  void writeHalf(unsigned minuteOfDay, double dose) {
    if (day_ * kMinutesPerDay + minuteOfDay >= part_.endClock) {
      stopped_ = true;
      return;
    }
    calendar_.addHalf(minuteOfDay, dose);
  }
  void writeDayClose(Weekday, int) {}
  void writeWeekClose(int) {}
  void turnedToDay(unsigned day) {
    day_ = day;
    calendar_.beginDay(static_cast<unsigned>(part_.startDay + day));
  }
  bool failed() const { return stopped_; }

 private:
  PlanCalendar& calendar_;
  const PlanPart& part_;
  long long day_ = 0;
  bool stopped_ = false;
};

// Where the part takes over, on the clock of the first part's start day.
long long takeoverClock(const PlanPart& part) {
  return part.startDay * kMinutesPerDay + part.inputs.startHour * 60LL + part.inputs.startMinute;
}

// Keeps the halves a part would have had from a minute on, on days [firstDay, endDay) of the
// whole plan, numbered from `number`; writes no line.
class MovedRecorder {
 public:
  MovedRecorder(const PlanPart& part, long long from, long firstDay, long endDay,
                std::uint32_t number, const std::string& key, std::vector<MovedHalf>& moved)
      : part_(part),
        from_(from),
        firstDay_(firstDay),
        endDay_(endDay),
        number_(number),
        key_(key),
        moved_(moved) {}

  void writeRateBlock(double) {}
  void writeHalf(unsigned minuteOfDay, double dose) {
    const long day = part_.startDay + day_;
    if (day * kMinutesPerDay + minuteOfDay < from_) return;
    if (day >= endDay_) {
      stopped_ = true;
      return;
    }
    if (day >= firstDay_) {
      moved_.push_back(
          {day, minuteOfDay, dose, std::to_string(number_ + 1) + "-" + key_ + "@taper"});
    }
    ++number_;
  }
  void writeDayClose(Weekday, int) {}
  void writeWeekClose(int) {}
  void turnedToDay(unsigned day) { day_ = day; }
  bool failed() const { return stopped_; }

 private:
  const PlanPart& part_;
  long long from_;
  long firstDay_;
  long endDay_;
  std::uint32_t number_;
  const std::string& key_;
  std::vector<MovedHalf>& moved_;
  long day_ = 0;
  bool stopped_ = false;
};

}  // namespace

EventNames chainEventNames(const std::vector<PlanPart>& parts, const PlanCalendar& calendar,
                           const std::vector<std::string>& keys) {
  assert(!parts.empty() && keys.size() == parts.size());
  EventNames names(keys.front());
  for (std::size_t part = 1; part < parts.size(); ++part) {
    names.partStarts.push_back(calendar.halfFrom(takeoverClock(parts[part])));
    names.partKeys.push_back(names.partKeys.back() + "-" + keys[part]);
  }
  return names;
}

std::vector<MovedHalf> movedHalves(const std::vector<PlanPart>& parts, const PlanCalendar& calendar,
                                   const EventNames& names, long firstDay, long endDay) {
  std::vector<MovedHalf> moved;
  for (std::size_t change = 1; change < parts.size(); ++change) {
    const long long from = takeoverClock(parts[change]);
    // Before the change, the plan held the same halves up to here, then the old part's.
    MovedRecorder recorder(parts[change - 1], from, firstDay, endDay, calendar.halfFrom(from),
                           names.partKeys[change - 1], moved);
    schedule_loop::runPlan(parts[change - 1].inputs, recorder);
  }
  return moved;
}

std::optional<ChangeRefusal> addChange(std::vector<PlanPart>& parts, long day, unsigned minute,
                                       std::string_view reductionText, std::string_view daysText) {
  assert(!parts.empty());
  PlanPart& last = parts.back();
  const auto refused = [](std::u8string_view text) {
    return ChangeRefusal{{}, std::u8string(text)};
  };
  const long long start = last.inputs.startHour * 60LL + last.inputs.startMinute;
  const long long clock = (day - last.startDay) * kMinutesPerDay + minute;
  // A change at or before the part's first half would take the whole part's place.
  if (clock <= start) {
    return refused(parts.size() == 1 ? u8"время изменения должно быть позже первой половинки плана."
                                     : u8"время изменения должно быть позже первой половинки после "
                                       u8"предыдущего изменения.");
  }
  const HalfAt half = findHalfFrom(last.inputs, clock, kMostHalvesToAChange);
  if (half.end == LookupEnd::kTooLong) {
    return refused(u8"время изменения слишком далеко от начала плана.");
  }
  if (half.end != LookupEnd::kFound) {
    return refused(u8"начиная с этого времени в плане нет ни одной половинки.");
  }
  if (!exactAnswerText(Question::kDose, half.dose)) {
    return refused(
        u8"суточную дозу у первой половинки после этого времени нельзя записать "
        u8"числом, которое программа taper прочтёт точно.");
  }
  PlanPart next;
  next.startDay = last.startDay + static_cast<long>(half.clock / kMinutesPerDay);
  const long long minuteOfDay = half.clock % kMinutesPerDay;
  next.inputs.startDose = half.dose;
  next.inputs.startWeekday =
      static_cast<Weekday>((parts.front().inputs.startWeekday + next.startDay) % kDaysPerWeek);
  next.inputs.startHour = static_cast<int>(minuteOfDay / 60);
  next.inputs.startMinute = static_cast<int>(minuteOfDay % 60);
  if (auto refusal = acceptAnswer(Question::kReduction, reductionText, next.inputs)) {
    return ChangeRefusal{u8"снижение", std::move(*refusal)};
  }
  if (auto refusal = acceptAnswer(Question::kDays, daysText, next.inputs)) {
    return ChangeRefusal{u8"дни", std::move(*refusal)};
  }
  last.endClock = half.clock;
  parts.push_back(next);
  return std::nullopt;
}

namespace {

// Keeps part `part`'s halves in the calendar of the whole, from its change where it has one;
// how it ended.
ScheduleEnd recordPart(const PlanPart& part, bool changes, PlanCalendar& calendar) {
  if (changes) {
    const auto day = static_cast<unsigned>(part.startDay);
    calendar.beginDay(day);
    calendar.markChange(
        {day, static_cast<unsigned>(part.inputs.startHour * 60 + part.inputs.startMinute),
         part.inputs.weeklyReduction});
  }
  PartRecorder recorder(calendar, part);
  return schedule_loop::runPlan(part.inputs, recorder).end;
}

// What all the parts hold together, from the calendar of the whole, laid out.
PlanSummary summaryOf(PlanCalendar& calendar, ScheduleEnd ending);

}  // namespace

PlanSummary recordChain(const std::vector<PlanPart>& parts, PlanCalendar& calendar) {
  assert(!parts.empty());
  calendar.start(parts.front().inputs.startWeekday);
  ScheduleEnd end = ScheduleEnd::kDoseUsedUp;
  for (const PlanPart& part : parts) end = recordPart(part, &part != &parts.front(), calendar);
  return summaryOf(calendar, end);
}

PlanSummary recordLastPart(const std::vector<PlanPart>& parts, PlanCalendar& calendar) {
  assert(parts.size() > 1);
  return summaryOf(calendar, recordPart(parts.back(), true, calendar));
}

namespace {

PlanSummary summaryOf(PlanCalendar& calendar, ScheduleEnd ending) {
  calendar.finish();
  PlanSummary whole;
  whole.end = ending;
  const auto& minutes = calendar.minutes();
  whole.halves = static_cast<std::int64_t>(minutes.size());
  for (std::size_t i = 0; i < calendar.days().size(); ++i) {
    const std::size_t end =
        i + 1 < calendar.days().size() ? calendar.days()[i + 1].firstHalf : minutes.size();
    if (end > calendar.days()[i].firstHalf) ++whole.daysWithAHalf;
  }
  if (!minutes.empty()) {
    whole.lastDayNumber = calendar.dayOfHalf(static_cast<std::uint32_t>(minutes.size() - 1)) + 1;
  }
  for (const std::uint16_t minute : minutes) whole.nightHalves += isNight(minute);
  return whole;
}

}  // namespace

}  // namespace taper
