// The parts of a changed plan, each found and recorded by the one schedule.
#include "calendar/chain.h"

#include <cassert>

#include "calendar/calendar_text.h"
#include "engine/dialogue.h"
#include "engine/plan_arithmetic.h"
#include "engine/plan_lookup.h"
#include "engine/schedule_loop.h"
#include "text/decimal_text.h"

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
  MovedRecorder(const PlanPart& part, long long from, long long until, long firstDay, long endDay,
                std::uint32_t& number, const std::string& key, std::vector<MovedHalf>& moved)
      : part_(part),
        from_(from),
        until_(until),
        firstDay_(firstDay),
        endDay_(endDay),
        number_(number),
        key_(key),
        moved_(moved) {}

  void writeRateBlock(double) {}
  void writeHalf(unsigned minuteOfDay, double dose) {
    const long day = part_.startDay + day_;
    const long long clock = day * kMinutesPerDay + minuteOfDay;
    if (clock < from_) return;
    if (day >= endDay_ || clock >= until_) {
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
  long long until_;
  long firstDay_;
  long endDay_;
  std::uint32_t& number_;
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
                                   const EventNames& names, long firstDay, long endDay,
                                   const std::function<std::string(const PlanPart&)>& keyOf) {
  std::vector<MovedHalf> moved;
  for (std::size_t change = 1; change < parts.size(); ++change) {
    const PlanPart& made = parts[change];
    if (made.continues) continue;
    const long long from = takeoverClock(made);
    // Before the change, the plan held the same halves up to here, then the old part's up to
    // where it then ended, then the parts the change took out.
    const PlanPart& before = parts[change - 1];
    const long long until = made.replacedEnd == LLONG_MAX
                                ? LLONG_MAX
                                : before.startDay * kMinutesPerDay + made.replacedEnd;
    std::uint32_t number = calendar.halfFrom(from);
    MovedRecorder recorder(before, from, until, firstDay, endDay, number,
                           names.partKeys[change - 1], moved);
    schedule_loop::runPlan(before.inputs, recorder);
    std::string key = names.partKeys[change - 1];
    for (const PlanPart& out : made.replaced) {
      key += "-" + keyOf(out);
      const long long end =
          out.endClock == LLONG_MAX ? LLONG_MAX : out.startDay * kMinutesPerDay + out.endClock;
      MovedRecorder taken(out, takeoverClock(out), end, firstDay, endDay, number, key, moved);
      schedule_loop::runPlan(out.inputs, taken);
    }
  }
  return moved;
}

std::size_t lastChangeStart(const std::vector<PlanPart>& parts) {
  std::size_t first = parts.size() - 1;
  while (first > 0 && parts[first].continues) --first;
  return first;
}

std::vector<PlanPart> withoutLastChange(const std::vector<PlanPart>& parts) {
  const std::size_t first = lastChangeStart(parts);
  if (first == 0) return parts;
  std::vector<PlanPart> before(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(first));
  const PlanPart& change = parts[first];
  before.back().endClock = change.replacedEnd;
  before.insert(before.end(), change.replaced.begin(), change.replaced.end());
  return before;
}

std::optional<ChangeRefusal> findTakeover(const std::vector<PlanPart>& parts, long day,
                                          unsigned minute, Takeover& found) {
  assert(!parts.empty());
  const auto refused = [](std::u8string_view text) {
    return ChangeRefusal{{}, std::u8string(text)};
  };
  const long long clock = day * kMinutesPerDay + minute;
  // A change at or before the last change's first half would take its whole place; within a
  // cut by a share of the dose, it cuts the period it falls in.
  std::size_t part = lastChangeStart(parts);
  if (clock <= takeoverClock(parts[part])) {
    return refused(part == 0 ? u8"время изменения должно быть позже первой половинки плана."
                             : u8"время изменения должно быть позже первой половинки после "
                               u8"предыдущего изменения.");
  }
  while (part + 1 < parts.size() && takeoverClock(parts[part + 1]) < clock) ++part;
  const PlanPart& from = parts[part];
  const HalfAt half =
      findHalfFrom(from.inputs, clock - from.startDay * kMinutesPerDay, kMostHalvesToAChange);
  if (half.end == LookupEnd::kTooLong) {
    return refused(u8"время изменения слишком далеко от начала плана.");
  }
  // A plan ended by its days goes on from its last half.
  if (half.end != LookupEnd::kFound && !half.daysUsedUp) {
    return refused(u8"начиная с этого времени в плане нет ни одной половинки.");
  }
  if (!exactAnswerText(Question::kDose, half.dose)) {
    return refused(
        u8"суточную дозу у первой половинки после этого времени нельзя записать "
        u8"числом, которое программа taper прочтёт точно.");
  }
  found = {part, from.startDay * kMinutesPerDay + half.clock, half.dose, half.daysUsedUp};
  return std::nullopt;
}

namespace {

// The part that takes over at `at`, its reduction and days not yet answered.
PlanPart partFrom(const std::vector<PlanPart>& parts, const Takeover& at) {
  PlanPart next;
  next.startDay = static_cast<long>(at.clock / kMinutesPerDay);
  const long long minuteOfDay = at.clock % kMinutesPerDay;
  next.inputs.startDose = at.dose;
  next.inputs.startWeekday =
      static_cast<Weekday>((parts.front().inputs.startWeekday + next.startDay) % kDaysPerWeek);
  next.inputs.startHour = static_cast<int>(minuteOfDay / 60);
  next.inputs.startMinute = static_cast<int>(minuteOfDay % 60);
  return next;
}

// A whole number of `what` typed, from `least` to `most`.
std::optional<std::u8string> wholeIn(std::string_view typed, int least, int most,
                                     std::u8string_view example, int& value) {
  TaperInputs read;
  if (auto refusal = acceptAnswer(Question::kDays, typed, read)) return refusal;
  value = read.dayBudget;
  if (value >= least && value <= most) return std::nullopt;
  return u8"Нужно целое число от " + decimalText(static_cast<long long>(least)) + u8" до " +
         decimalText(static_cast<long long>(most)) + u8", например " + std::u8string(example) +
         u8".";
}

// The days with a half of `part` in its first `weeks` weeks, counted as the days question
// counts them, as its answer; or why there are none.
std::optional<ChangeRefusal> answerWeeks(PlanPart& part, int weeks) {
  const long long start = part.inputs.startHour * 60LL + part.inputs.startMinute;
  const DaysToZero found =
      daysBefore(part.inputs, start + weeks * kDaysPerWeek * kMinutesPerDay, kMostHalvesToAChange);
  if (found.end != LookupEnd::kFound) {
    return ChangeRefusal{u8"недели", u8"За столько недель в плане слишком много половинок."};
  }
  part.inputs.dayBudget = found.days;
  return std::nullopt;
}

// The reduction `reduction` as the console takes it, in `part`.
std::optional<ChangeRefusal> answerReduction(PlanPart& part, double reduction,
                                             std::u8string_view answer) {
  const auto text = exactAnswerText(Question::kReduction, reduction);
  if (!text || acceptAnswer(Question::kReduction, *text, part.inputs)) {
    return ChangeRefusal{answer,
                         u8"Снижение за неделю нельзя записать числом, которое программа "
                         u8"taper прочтёт точно."};
  }
  return std::nullopt;
}

// Takes out of `parts` those after part `at.part`, which the change cuts at `at`; the first
// new part keeps what it took out.
void cutAt(std::vector<PlanPart>& parts, const Takeover& at, PlanPart& first) {
  PlanPart& cut = parts[at.part];
  first.replaced.assign(parts.begin() + static_cast<std::ptrdiff_t>(at.part) + 1, parts.end());
  first.replacedEnd = cut.endClock;
  cut.endClock = at.clock - cut.startDay * kMinutesPerDay;
  parts.resize(at.part + 1);
}

// The cut by a share of the dose from `at` on: each period a part of `every` weeks falling by
// `pct` % of the daily dose at its first half, until that dose is at or below `floor`; then one
// part at the last period's reduction, to zero.
std::optional<ChangeRefusal> addShare(std::vector<PlanPart>& parts, const Takeover& at,
                                      const ChangeAsked& asked) {
  TaperInputs read;
  if (auto refusal = acceptAnswer(Question::kReduction, asked.pct, read)) {
    return ChangeRefusal{u8"процент", std::move(*refusal)};
  }
  const double pct = read.weeklyReduction;
  if (!(pct >= kLeastSharePercent && pct <= kMostSharePercent)) {
    return ChangeRefusal{u8"процент", u8"Нужно число от 1 до 50, например 10."};
  }
  int every = 0;
  if (auto refusal = wholeIn(asked.every, 1, kMostShareWeeks, u8"4", every)) {
    return ChangeRefusal{u8"недели", std::move(*refusal)};
  }
  if (auto refusal = acceptAnswer(Question::kDose, asked.floor, read)) {
    return ChangeRefusal{u8"порог", std::move(*refusal)};
  }
  const double floor = read.startDose;
  if (!(floor > 0)) {
    return ChangeRefusal{u8"порог", u8"Нужно число больше 0, например 0.25."};
  }
  if (!(at.dose > floor)) {
    return ChangeRefusal{u8"порог", u8"Суточная доза на момент изменения (" + doseText(at.dose) +
                                        u8" табл.) уже не больше этого порога: укажите порог "
                                        u8"меньше или снижение в таблетках."};
  }
  std::vector<PlanPart> made;
  Takeover period = at;
  double reduction = 0;
  for (int periods = 0;; ++periods) {
    PlanPart part = partFrom(parts, period);
    part.continues = periods > 0;
    if (!(period.dose > floor)) {
      // From the floor on, at the last period's pace, to zero.
      if (auto refusal = answerReduction(part, reduction, u8"процент")) return refusal;
      const DaysToZero toZero = daysToZero(part.inputs, kMostHalvesToAChange);
      if (toZero.end != LookupEnd::kFound) {
        return ChangeRefusal{u8"порог",
                             u8"От этого порога доза не дойдёт до нуля: укажите "
                             u8"порог больше."};
      }
      part.inputs.dayBudget = toZero.days;
      made.push_back(part);
      break;
    }
    if (periods == kMostSharePeriods) {
      return ChangeRefusal{u8"порог", u8"До этого порога больше " +
                                          decimalText(static_cast<long long>(kMostSharePeriods)) +
                                          u8" периодов: укажите порог больше."};
    }
    // N % of the dose at the period's start, over its weeks.
    reduction = exact::shareReduction(period.dose, pct, every);
    if (auto refusal = answerReduction(part, reduction, u8"процент")) return refusal;
    // Its days up to the first half at its weeks' end, where the next period takes over, found
    // as a change finds it.
    const long long weeksEnd = part.inputs.startHour * 60LL + part.inputs.startMinute +
                               static_cast<long long>(every) * kDaysPerWeek * kMinutesPerDay;
    TaperInputs endless = part.inputs;
    endless.dayBudget = INT_MAX;
    const HalfAt first = findHalfFrom(endless, weeksEnd, kMostHalvesToAChange);
    const DaysToZero days = daysBefore(part.inputs, first.clock + 1, kMostHalvesToAChange);
    if (first.end != LookupEnd::kFound || days.end != LookupEnd::kFound) {
      return ChangeRefusal{u8"процент", u8"Такое снижение нельзя рассчитать по периодам."};
    }
    part.inputs.dayBudget = days.days;
    const std::vector<PlanPart> alone{part};
    const long long end = part.startDay * kMinutesPerDay + first.clock;
    Takeover next;
    if (findTakeover(alone, static_cast<long>(end / kMinutesPerDay),
                     static_cast<unsigned>(end % kMinutesPerDay), next)) {
      return ChangeRefusal{u8"процент", u8"Такое снижение нельзя рассчитать по периодам."};
    }
    part.endClock = next.clock - part.startDay * kMinutesPerDay;
    made.push_back(part);
    period = next;
  }
  PlanPart& first = made.front();
  cutAt(parts, at, first);
  parts.insert(parts.end(), made.begin(), made.end());
  return std::nullopt;
}

}  // namespace

std::optional<ChangeRefusal> addChange(std::vector<PlanPart>& parts, long day, unsigned minute,
                                       const ChangeAsked& asked) {
  Takeover at;
  if (auto refusal = findTakeover(parts, day, minute, at)) return refusal;
  if (asked.byShare()) return addShare(parts, at, asked);
  PlanPart next = partFrom(parts, at);
  if (auto refusal = acceptAnswer(Question::kReduction, asked.cut, next.inputs)) {
    return ChangeRefusal{u8"снижение", std::move(*refusal)};
  }
  if (!asked.weeks.empty()) {
    int weeks = 0;
    if (auto refusal = wholeIn(asked.weeks, 1, kMostChangeWeeks, u8"2", weeks)) {
      return ChangeRefusal{u8"недели", std::move(*refusal)};
    }
    if (auto refusal = answerWeeks(next, weeks)) return refusal;
  } else if (auto refusal = acceptAnswer(Question::kDays, asked.days, next.inputs)) {
    return ChangeRefusal{u8"дни", std::move(*refusal)};
  }
  cutAt(parts, at, next);
  parts.push_back(std::move(next));
  return std::nullopt;
}

std::optional<ChangeRefusal> addChange(std::vector<PlanPart>& parts, long day, unsigned minute,
                                       std::string_view reductionText, std::string_view daysText) {
  ChangeAsked asked;
  asked.cut = reductionText;
  asked.days = daysText;
  return addChange(parts, day, minute, asked);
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

PlanSummary recordPartsFrom(const std::vector<PlanPart>& parts, std::size_t first,
                            PlanCalendar& calendar) {
  assert(first > 0 && first < parts.size());
  ScheduleEnd end = ScheduleEnd::kDoseUsedUp;
  for (std::size_t part = first; part < parts.size(); ++part) {
    end = recordPart(parts[part], true, calendar);
  }
  return summaryOf(calendar, end);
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
