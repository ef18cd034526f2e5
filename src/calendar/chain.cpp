// The parts of a changed plan, each found and recorded by the one schedule.
#include "calendar/chain.h"

#include <cassert>
#include <climits>

#include "calendar/calendar_text.h"
#include "engine/dialogue.h"
#include "engine/plan_arithmetic.h"
#include "engine/plan_lookup.h"
#include "engine/schedule_loop.h"
#include "text/decimal_text.h"

namespace taper {

namespace {

constexpr long long kMinutesPerDay = schedule_loop::kMinutesPerDay;

// What the halves of the whole hold, counted as each part's own schedule gives them, whatever
// the calendar keeps: a chain longer than it is counted all the same.
struct Tally {
  std::int64_t halves = 0;
  int daysWithAHalf = 0;
  std::int64_t nightHalves = 0;
  long lastDay = -1;  // of the last half, from the first part's start day
};

// Keeps one part's halves in the calendar of the whole, on the first part's days, up to where
// the next part takes over, and counts them; writes no line. Stops the part there, as a failed
// write would.
class PartRecorder {
 public:
  PartRecorder(PlanCalendar& calendar, const PlanPart& part, Tally& tally)
      : calendar_(calendar), part_(part), tally_(tally) {}

  void writeRateBlock(double) {}
  void writeHalf(unsigned minuteOfDay, double dose) {
    if (day_ * kMinutesPerDay + minuteOfDay >= part_.endClock) {
      stopped_ = true;
      return;
    }
    calendar_.addHalf(minuteOfDay, dose);
    const long day = part_.startDay + static_cast<long>(day_);
    ++tally_.halves;
    tally_.nightHalves += isNight(minuteOfDay);
    if (day != tally_.lastDay) ++tally_.daysWithAHalf;
    tally_.lastDay = day;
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
  Tally& tally_;
  long long day_ = 0;
  bool stopped_ = false;
};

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

long long takeoverClock(const PlanPart& part) {
  return part.startDay * kMinutesPerDay + part.inputs.startHour * 60LL + part.inputs.startMinute;
}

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
    if (continuesChange(parts, change)) continue;
    const long long from = changeClock(made);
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

long long changeClock(const PlanPart& part) {
  const long long start = takeoverClock(part);
  return part.takenFor >= 0 && part.takenFor < start ? part.takenFor : start;
}

std::size_t lastChangeStart(const std::vector<PlanPart>& parts) {
  // The parts it moved, if any, come after it, with the numbers of earlier changes.
  std::size_t first = 0;
  for (std::size_t part = 1; part < parts.size(); ++part) {
    if (parts[part].change > parts[first].change) first = part;
  }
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
  // Its very last half, of a plan ended by its days, is where it ended too.
  if (!found.afterEnd && part + 1 == parts.size()) {
    const HalfAt later = findHalfFrom(from.inputs, half.clock + 1, kMostHalvesToAChange);
    found.afterEnd = later.end == LookupEnd::kPlanEnded && later.daysUsedUp;
  }
  return std::nullopt;
}

namespace {

// The number of the change to be made next.
std::uint32_t nextChange(const std::vector<PlanPart>& parts) {
  return parts[lastChangeStart(parts)].change + 1;
}

// The part that takes over at `at`, its reduction and days not yet answered, as the next
// change's.
PlanPart partFrom(const std::vector<PlanPart>& parts, const Takeover& at) {
  PlanPart next;
  next.change = nextChange(parts);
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
  const bool number = !acceptAnswer(Question::kDays, typed, read);
  value = read.dayBudget;
  if (number && value >= least && value <= most) return std::nullopt;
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
    return ChangeRefusal{
        u8"недели",
        u8"На такой срок в плане получается слишком много половинок. Укажите срок короче."};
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
                         u8"Из этого процента получается снижение за неделю, которое программа "
                         u8"taper не прочтёт точно: укажите другой процент."};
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
  // A share is said as a range, whatever was typed: "Нужно число, например 2 или 0.25" would
  // be no help.
  TaperInputs read;
  const bool number = !acceptAnswer(Question::kReduction, asked.pct, read);
  const double pct = read.weeklyReduction;
  if (!number || !(pct >= kLeastSharePercent && pct <= kMostSharePercent)) {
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
                                        u8" табл.) уже равна этому порогу или меньше его: укажите "
                                        u8"порог меньше или выберите снижение в таблетках."};
  }
  std::vector<PlanPart> made;
  Takeover period = at;
  double reduction = 0;
  for (int periods = 0;; ++periods) {
    PlanPart part = partFrom(parts, period);
    if (!(period.dose > floor)) {
      // From the floor on, at the last period's pace, to zero.
      if (auto refusal = answerReduction(part, reduction, u8"процент")) return refusal;
      const DaysToZero toZero = daysToZero(part.inputs, kMostHalvesToAChange);
      if (toZero.end != LookupEnd::kFound) {
        return ChangeRefusal{u8"порог",
                             u8"От этого порога до нуля в плане получится слишком много "
                             u8"половинок: укажите порог больше."};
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
  first.sharePercent = pct;
  first.shareWeeks = every;
  first.shareFloor = floor;
  cutAt(parts, at, first);
  parts.insert(parts.end(), made.begin(), made.end());
  return std::nullopt;
}

// How part `part` ends, by itself: its last half where its days end it (-1 where its dose or a
// limit does).
long long lastHalfByDays(const PlanPart& part) {
  const HalfAt last = findHalfFrom(part.inputs, LLONG_MAX / 4, kMostHalvesToAChange);
  return last.daysUsedUp ? part.startDay * kMinutesPerDay + last.clock : -1;
}

// `part`'s days, now that it starts `delta` minutes from where `was` did at the same dose: to
// zero where that ran to zero, to its last half moved where its days ended it.
void answerMovedEnd(PlanPart& part, const PlanPart& was, long long delta) {
  const long long last = lastHalfByDays(was);
  const DaysToZero days =
      last < 0 ? daysToZero(part.inputs, kMostHalvesToAChange)
               : daysBefore(part.inputs, last + delta + 2 - part.startDay * kMinutesPerDay,
                            kMostHalvesToAChange);
  if (days.end == LookupEnd::kFound) {
    part.inputs.dayBudget = days.days;
  } else {
    part.inputs.dayBudget = was.inputs.dayBudget;  // a plan cut by a limit: as long as it was
  }
}

// A half of the plan at `halfClock` taken at `asked.takenClock` instead: from there a part at
// that minute, at the half's dose and the pace in force, and each part after it moved by as
// many minutes, each from the half of the one before that falls there, at the same dose.
std::optional<ChangeRefusal> addTaken(std::vector<PlanPart>& parts, long long halfClock,
                                      const ChangeAsked& asked) {
  const auto refused = [](std::u8string_view answer, std::u8string text) {
    return ChangeRefusal{answer, std::move(text)};
  };
  std::size_t in = parts.size() - 1;
  while (in > 0 && takeoverClock(parts[in]) > halfClock) --in;
  const PlanPart& part = parts[in];
  const long long base = part.startDay * kMinutesPerDay;
  const long long partEnd = part.endClock == LLONG_MAX ? LLONG_MAX : base + part.endClock;
  const HalfAt half = findHalfFrom(part.inputs, halfClock - base, kMostHalvesToAChange);
  if (half.end != LookupEnd::kFound || base + half.clock != halfClock || halfClock >= partEnd) {
    return refused(u8"половинка", u8"В это время по плану нет половинки.");
  }
  const bool first = halfClock == takeoverClock(part);
  if (first && in == 0) {
    return refused(u8"половинка",
                   u8"Это первая половинка плана: если её приняли в другое время, "
                   u8"измените время начала плана.");
  }
  const long long taken = asked.takenClock;
  if (taken == halfClock) return refused(u8"время", u8"Это и есть время этой половинки по плану.");
  if (taken < halfClock - kMostMinutesMoved || taken > halfClock + kMostMinutesMoved) {
    return refused(u8"время",
                   u8"Время приёма может отличаться от времени по плану не больше чем на "
                   u8"12 часов.");
  }
  // Never two halves at once: between the halves before and after it.
  const HalfAt after = findHalfFrom(part.inputs, half.clock + 1, kMostHalvesToAChange);
  long long next = after.end == LookupEnd::kFound && base + after.clock < partEnd
                       ? base + after.clock
                       : LLONG_MAX;
  if (next == LLONG_MAX && in + 1 < parts.size()) next = takeoverClock(parts[in + 1]);
  if (taken >= next) {
    return refused(u8"время", u8"Это уже время следующей половинки (" +
                                  clockText(static_cast<unsigned>(next % kMinutesPerDay)) +
                                  u8"): две половинки сразу не принимают. Укажите время раньше "
                                  u8"неё.");
  }
  long long before = half.beforeClock >= 0 ? base + half.beforeClock : -1;
  if (before < 0 && in > 0) {
    const PlanPart& earlier = parts[in - 1];
    const long long earlierBase = earlier.startDay * kMinutesPerDay;
    const long long found =
        findHalfFrom(earlier.inputs, halfClock - earlierBase, kMostHalvesToAChange).beforeClock;
    if (found >= 0) before = earlierBase + found;
  }
  if (before >= 0 && taken <= before) {
    return refused(u8"время", u8"Предыдущая половинка — в " +
                                  clockText(static_cast<unsigned>(before % kMinutesPerDay)) +
                                  u8": укажите время позже неё.");
  }
  if (taken < 0) return refused(u8"время", u8"Это раньше начала плана.");
  const long long delta = taken - halfClock;
  // The half's part from there, at its own pace.
  std::vector<PlanPart> made;
  PlanPart moved = partFrom(parts, {0, taken, half.dose, false});
  moved.inputs.weeklyReduction = part.inputs.weeklyReduction;
  moved.takenFor = halfClock;
  made.push_back(moved);
  // Then each part after it, from the half of the one before at its start moved (give or take
  // the minute the new start rounds by).
  const std::vector<PlanPart> rest(parts.begin() + static_cast<std::ptrdiff_t>(in) + 1,
                                   parts.end());
  const PlanPart* was = &part;
  for (const PlanPart& later : rest) {
    PlanPart& prev = made.back();
    const long long prevBase = prev.startDay * kMinutesPerDay;
    TaperInputs endless = prev.inputs;
    endless.dayBudget = INT_MAX;
    const HalfAt at =
        findHalfFrom(endless, takeoverClock(later) + delta - 1 - prevBase, kMostHalvesToAChange);
    const DaysToZero days = daysBefore(prev.inputs, at.clock + 1, kMostHalvesToAChange);
    if (at.end != LookupEnd::kFound || days.end != LookupEnd::kFound) {
      return refused(u8"время", u8"План после этой половинки так не пересчитать.");
    }
    prev.inputs.dayBudget = days.days;
    prev.endClock = at.clock;
    PlanPart next = partFrom(parts, {0, prevBase + at.clock, at.dose, false});
    next.inputs.weeklyReduction = later.inputs.weeklyReduction;
    next.change = later.change;
    if (later.takenFor >= 0) next.takenFor = later.takenFor + delta;
    made.push_back(next);
    was = &later;
  }
  // The last as the last one ended: at zero, or its days moved.
  answerMovedEnd(made.back(), *was, delta);
  // Its part cut at the half (the part before it, where the half is its part's first).
  Takeover cut{first ? in - 1 : in, halfClock, half.dose, false};
  cutAt(parts, cut, made.front());
  parts.insert(parts.end(), made.begin(), made.end());
  return std::nullopt;
}

}  // namespace

std::optional<ChangeRefusal> addChange(std::vector<PlanPart>& parts, long day, unsigned minute,
                                       const ChangeAsked& asked) {
  if (asked.byTaken()) return addTaken(parts, day * kMinutesPerDay + minute, asked);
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
    next.weeks = weeks;
  } else if (auto refusal = acceptAnswer(Question::kDays, asked.days, next.inputs)) {
    return ChangeRefusal{u8"дни", std::move(*refusal)};
  }
  cutAt(parts, at, next);
  parts.push_back(std::move(next));
  return std::nullopt;
}

namespace {

// Keeps part `part`'s halves in the calendar of the whole, from its change where it has one;
// how it ended.
ScheduleEnd recordPart(const PlanPart& part, bool changes, PlanCalendar& calendar, Tally& tally) {
  if (changes) {
    const auto day = static_cast<unsigned>(part.startDay);
    calendar.beginDay(day);
    calendar.markChange(
        {day, static_cast<unsigned>(part.inputs.startHour * 60 + part.inputs.startMinute),
         part.inputs.weeklyReduction, part.takenFor});
  }
  PartRecorder recorder(calendar, part, tally);
  return schedule_loop::runPlan(part.inputs, recorder).end;
}

// What all the parts hold together, as counted, once the calendar of the whole is laid out.
PlanSummary summaryOf(PlanCalendar& calendar, ScheduleEnd ending, const Tally& tally);

// What the calendar holds, counted: all of the plan where it is complete.
Tally tallyOf(const PlanCalendar& calendar);

}  // namespace

PlanSummary recordChain(const std::vector<PlanPart>& parts, PlanCalendar& calendar) {
  assert(!parts.empty());
  calendar.start(parts.front().inputs.startWeekday);
  ScheduleEnd end = ScheduleEnd::kDoseUsedUp;
  Tally tally;
  for (const PlanPart& part : parts) {
    end = recordPart(part, &part != &parts.front(), calendar, tally);
  }
  return summaryOf(calendar, end, tally);
}

PlanSummary recordPartsFrom(const std::vector<PlanPart>& parts, std::size_t first,
                            PlanCalendar& calendar) {
  assert(first > 0 && first < parts.size() && calendar.complete());
  ScheduleEnd end = ScheduleEnd::kDoseUsedUp;
  Tally tally = tallyOf(calendar);
  for (std::size_t part = first; part < parts.size(); ++part) {
    end = recordPart(parts[part], true, calendar, tally);
  }
  return summaryOf(calendar, end, tally);
}

namespace {

Tally tallyOf(const PlanCalendar& calendar) {
  Tally tally;
  const auto& minutes = calendar.minutes();
  for (std::uint32_t half = 0; half < minutes.size(); ++half) {
    const long day = static_cast<long>(calendar.dayOfHalf(half));
    ++tally.halves;
    tally.nightHalves += isNight(minutes[half]);
    if (day != tally.lastDay) ++tally.daysWithAHalf;
    tally.lastDay = day;
  }
  return tally;
}

PlanSummary summaryOf(PlanCalendar& calendar, ScheduleEnd ending, const Tally& tally) {
  calendar.finish();
  PlanSummary whole;
  whole.end = ending;
  whole.halves = tally.halves;
  whole.daysWithAHalf = tally.daysWithAHalf;
  whole.nightHalves = tally.nightHalves;
  if (tally.lastDay >= 0) whole.lastDayNumber = static_cast<unsigned>(tally.lastDay) + 1;
  return whole;
}

}  // namespace

}  // namespace taper
