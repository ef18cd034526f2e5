// What is said of a plan, from its calendar: every part of a changed plan, never the first
// alone.
#include "calendar/plan_text.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "calendar/calendar_text.h"
#include "engine/dialogue.h"
#include "engine/plan_lookup.h"
#include "engine/questions.h"
#include "text/decimal_text.h"

namespace taper {

namespace {

// "18 января, 17:34" ("18 января 2028, 17:34" in another year than `today`'s): a half's moment.
std::u8string shortMoment(const Plan& plan, std::uint32_t half, int year) {
  const Date date = plan.dateOf(plan.calendar().dayOfHalf(half));
  return (date.year == year ? dayAndMonth(date) : dateText(date)) + u8", " +
         clockText(plan.calendar().minutes()[half]);
}

// "4 января 2027, 08:00".
std::u8string fullMoment(const Plan& plan, std::uint32_t half) {
  return dateText(plan.dateOf(plan.calendar().dayOfHalf(half))) + u8", " +
         clockText(plan.calendar().minutes()[half]);
}

// "21 марта 2027 в 19:38": when a half is, in a sentence.
std::u8string halfMoment(const Plan& plan, std::uint32_t half) {
  return momentText(plan.startDate(), plan.calendar().dayOfHalf(half),
                    plan.calendar().minutes()[half]);
}

// "снижение на 0.25 табл. за неделю", "доза не меняется", "повышение на 0.1 табл. за неделю":
// "за неделю", lest it read as a dose taken in a week.
std::u8string paceText(const PlanPart& part) {
  const double reduction = part.inputs.weeklyReduction;
  if (reduction == 0) return u8"доза не меняется";
  if (reduction < 0) return u8"повышение " + weeklyAmountText(-reduction);
  return u8"снижение " + weeklyAmountText(reduction);
}

// "Темп: доза не меняется с 18 января, 17:34, по 31 января, 22:04.": the pace of part `part`,
// from its first half, to its last (which it includes) where another part follows or the dose
// is held.
std::u8string pacePhrase(const Plan& plan, std::size_t part, int year) {
  // A half taken at another time goes on at the pace it had: since where that began.
  std::size_t since = part;
  const auto& parts = plan.parts();
  while (since > 0 && parts[since].takenFor >= 0 &&
         parts[since].inputs.weeklyReduction == parts[since - 1].inputs.weeklyReduction) {
    --since;
  }
  const std::uint32_t first = plan.halvesOf(since).first;
  const std::uint32_t end = plan.halvesOf(part).second;
  const PlanPart& which = plan.parts()[part];
  std::u8string text = u8"Темп: " + paceText(which) + u8" с " + shortMoment(plan, first, year);
  const bool last = part + 1 == plan.parts().size();
  if (!last || which.inputs.weeklyReduction == 0) {
    text += u8", по " + shortMoment(plan, end - 1, year);
  }
  return text + u8".";
}

// How the plan ends, said before its last half: where the dose runs out, or that the plan
// stops short of zero.
std::u8string comingEnd(const Plan& plan) {
  const PlanCalendar& calendar = plan.calendar();
  const auto last = static_cast<std::uint32_t>(calendar.minutes().size() - 1);
  const std::u8string when = halfMoment(plan, last);
  const std::u8string dose = doseText(calendar.doses().back());
  switch (plan.summary().end) {
    case ScheduleEnd::kDoseUsedUp:
      return u8"Доза дойдёт до нуля: последняя половинка — " + when + u8".";
    case ScheduleEnd::kDaysUsedUp:
      return u8"План рассчитан до последней половинки " + when +
             u8". На момент этой половинки суточная доза — " + dose +
             u8" табл., а не ноль. Чтобы продлить план, нажмите «Продолжить»: план продолжится с "
             u8"этой последней половинки, с прежним или новым темпом.";
    default:
      return u8"План сокращён из-за технического ограничения: последняя половинка — " + when +
             u8", суточная доза на момент этой половинки — " + dose + u8" табл.";
  }
}

// Where part `part` of a plan with a date runs and the daily dose at its ends: its first and
// last half ("4 января 2027, 08:00"; from the part's own schedule where the calendar was too
// long to keep), the dose at them, and "с …, по …".
struct PartSpan {
  std::u8string from, to, startDose, endDose, span;
};
PartSpan partSpan(const Plan& plan, std::size_t part) {
  const PlanPart& which = plan.parts()[part];
  PartSpan found;
  found.from =
      dateText(plan.dateOf(which.startDay)) + u8", " +
      clockText(static_cast<unsigned>(which.inputs.startHour * 60 + which.inputs.startMinute) %
                1440);
  if (plan.calendar().complete() && !plan.calendar().minutes().empty()) {
    const auto [first, end] = plan.halvesOf(part);
    found.from = fullMoment(plan, first);
    found.to = fullMoment(plan, end - 1);
    found.startDose = doseText(plan.calendar().doses()[first]);
    found.endDose = doseText(plan.calendar().doses()[end - 1]);
  } else if (!plan.calendar().complete()) {
    const HalvesSpan own =
        halvesBefore(which.inputs, which.endClock, std::numeric_limits<std::int64_t>::max());
    if (own.end == LookupEnd::kFound) {
      const auto moment = [&](long long clock) {
        return dateText(plan.dateOf(which.startDay + static_cast<long>(clock / 1440))) + u8", " +
               clockText(static_cast<unsigned>(clock % 1440));
      };
      found.from = moment(own.firstClock);
      found.to = moment(own.lastClock);
      found.startDose = doseText(own.firstDose);
      found.endDose = doseText(own.lastDose);
    }
  }
  found.span = u8"с " + found.from;
  if (!found.to.empty()) found.span += u8", по " + found.to;
  return found;
}

}  // namespace

std::string planNowJson(const Plan& plan, Date today, unsigned minute) {
  const PlanCalendar& calendar = plan.calendar();
  JsonObject out;
  if (!plan.startDate() || !calendar.complete() || calendar.minutes().empty()) {
    return out.number("part", 0)
        .number("parts", static_cast<long long>(plan.parts().size()))
        .done();
  }
  const long long clock = plan.clockOf(today, minute);
  const std::uint32_t next = calendar.halfFrom(clock);
  const bool over = next == calendar.minutes().size();
  const std::size_t part = over ? plan.parts().size() - 1 : plan.partOfHalf(next);
  out.number("part", static_cast<long long>(part + 1))
      .number("parts", static_cast<long long>(plan.parts().size()));
  if (over) {
    // Every half past: how it ended is all there is to say, where the dose stopped first.
    out.text("dose", u8"")
        .text("doseValue", u8"")
        .text("pace", u8"")
        .text("later", u8"")
        .text("next", calendarNowText(calendar, plan.summary(), *plan.startDate(), today, minute))
        .text("end", u8"");
  } else {
    const std::u8string dose = doseText(calendar.doses()[next]);
    // A change still to come is said too: she is to know the pace will change.
    std::u8string later;
    if (part + 1 < plan.parts().size()) {
      later = u8"Затем темп изменится: с " + fullMoment(plan, plan.halvesOf(part + 1).first) +
              u8" — " + paceText(plan.parts()[part + 1]) + u8".";
    }
    const unsigned nextDay = calendar.dayOfHalf(next);
    const long days =
        static_cast<long>(nextDay) - (daysFromCivil(today) - daysFromCivil(*plan.startDate()));
    out.text("dose", u8"Суточная доза на момент следующей половинки — " + dose + u8" табл.")
        .text("doseValue", dose)
        .text("pace", pacePhrase(plan, part, today.year))
        .text("later", later)
        .text("next", u8"Следующая половинка — " +
                          nextHalfWhen(plan.dateOf(nextDay), days, calendar.minutes()[next]) +
                          u8".")
        .text("end", comingEnd(plan));
  }
  // A plan ended by its days goes on from its last half, at the pace it had there.
  std::u8string goesOn, goesOnCut;
  if (plan.summary().end == ScheduleEnd::kDaysUsedUp) {
    const auto last = static_cast<std::uint32_t>(calendar.minutes().size() - 1);
    const Date day = plan.dateOf(static_cast<long>(calendar.dayOfHalf(last)));
    goesOn = isoDate(day) + u8"T" + clockText(calendar.minutes()[last]);
    const auto cut =
        exactAnswerText(Question::kReduction, plan.parts().back().inputs.weeklyReduction);
    if (cut) goesOnCut.assign(cut->begin(), cut->end());
  }
  out.text("goesOn", goesOn).text("goesOnCut", goesOnCut);
  // A change still to come is said by `later`; one past, here.
  const bool allPast =
      plan.changed() && takeoverClock(plan.parts()[lastChangeStart(plan.parts())]) <= clock;
  return out.boolean("begun", next > 0)
      .boolean("over", over)
      .text("changed", allPast ? planChangedText(plan, clock) : u8"")
      .text("startNote", planStartNote(plan, today, minute))
      .done();
}

std::u8string planStartNote(const Plan& plan, Date today, unsigned minute) {
  if (!plan.startDate() || daysFromCivil(today) <= daysFromCivil(*plan.startDate())) return {};
  const std::u8string began =
      u8"Эта дата уже прошла: по плану приём начался " + dateText(*plan.startDate());
  const PlanCalendar& calendar = plan.calendar();
  // A calendar too long to keep tells nothing of the dose: the date alone is said.
  if (!calendar.complete() || calendar.minutes().empty()) return began + u8".";
  const std::uint32_t next = calendar.halfFrom(plan.clockOf(today, minute));
  if (next == calendar.minutes().size()) return began + u8", и все половинки плана уже позади.";
  return began + u8"; суточная доза на момент следующей половинки — " +
         doseText(calendar.doses()[next]) + u8" табл.";
}

std::string planPartsJson(const Plan& plan) {
  std::string out = "[";
  if (!plan.startDate()) return out + "]";
  for (std::size_t part = 0; part < plan.parts().size(); ++part) {
    const PlanPart& which = plan.parts()[part];
    if (part > 0) out += ',';
    const Date date = plan.dateOf(which.startDay);
    const auto [from, to, startDose, endDose, span] = partSpan(plan, part);
    // As the console takes them: typed there, they give this part's table.txt.
    std::string answers = "[";
    for (std::size_t index = 0; index < kQuestionCount; ++index) {
      const Question question = kQuestions[index];
      if (index > 0) answers += ',';
      std::u8string answer;
      if (const auto real = rowOf(question).real) {
        const auto exact = exactAnswerText(question, which.inputs.*real);
        if (exact) answer.assign(exact->begin(), exact->end());
      } else {
        answer = answerText(question, which.inputs);
      }
      appendJson(answers, answer);
    }
    out += JsonObject()
               .text("heading",
                     u8"Часть " + decimalText(static_cast<long long>(part + 1)) + u8" — " + span)
               .text("span", span)
               .text("from", from)
               .text("to", to)
               .text("startDose", startDose)
               .text("endDose", endDose)
               .text("pace", paceText(which))
               .text("date", isoDate(date))
               .raw("answers", answers + "]")
               .done();
  }
  return out + "]";
}

std::u8string planChangedText(const Plan& plan, long long nowClock) {
  if (!plan.changed() || !plan.startDate()) return {};
  // A change still to come is not said as made: the nearest of them is named. The periods of a
  // cut by a share of the dose are its own, not changes made.
  const auto& parts = plan.parts();
  // Nor is a half taken at another time, nor a part it moved: each change once, at its first.
  std::vector<std::size_t> changes;
  for (std::size_t part = 1; part < parts.size(); ++part) {
    const bool first =
        std::none_of(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(part),
                     [&](const PlanPart& earlier) { return earlier.change == parts[part].change; });
    if (first && parts[part].takenFor < 0) changes.push_back(part);
  }
  if (changes.empty()) return {};
  std::size_t at = 0;
  while (at + 1 < changes.size() && takeoverClock(parts[changes[at]]) <= nowClock) ++at;
  const PlanPart& which = parts[changes[at]];
  const std::u8string when =
      dateText(plan.dateOf(which.startDay)) + u8", " +
      clockText(static_cast<unsigned>(takeoverClock(which) - which.startDay * 1440LL)) +
      u8" (частей в плане: " + decimalText(static_cast<long long>(plan.parts().size())) + u8").";
  if (takeoverClock(which) > nowClock) return u8"Следующее изменение темпа — с " + when;
  return u8"Последнее изменение темпа — с " + when;
}

std::u8string planRemindersSuffix(const Plan& plan) {
  if (!plan.changed() || !plan.startDate()) return {};
  return u8"-changed-" + isoDate(plan.dateOf(plan.lastChangeDay()));
}

std::u8string planFileStem(const Plan& plan, Date savedOn) {
  if (!plan.startDate()) return isoDate(savedOn);
  std::u8string stem = isoDate(*plan.startDate());
  if (plan.changed()) stem += u8"-изменён-" + isoDate(plan.dateOf(plan.lastChangeDay()));
  return stem;
}

std::u8string planPartNote(const Plan& plan, std::size_t part) {
  if (!plan.changed() || !plan.startDate() || part >= plan.parts().size()) return {};
  const PlanPart& which = plan.parts()[part];
  const unsigned minute =
      static_cast<unsigned>(which.inputs.startHour * 60 + which.inputs.startMinute) % 1440;
  return u8"Часть " + decimalText(static_cast<long long>(part + 1)) + u8" плана: с " +
         dateText(plan.dateOf(which.startDay)) + u8" в " + clockText(minute);
}

std::u8string planDaysText(const Plan& plan) {
  if (!plan.changed() || !plan.startDate() || plan.days() == 0) return {};
  return decimalText(plan.days()) + u8" (" +
         fromToText(*plan.startDate(), plan.dateOf(static_cast<long>(plan.days()) - 1)) + u8")";
}

std::string planPaperJson(const Plan& plan) {
  std::string out = "[";
  if (!plan.made()) return out + "]";
  const TaperInputs& inputs = plan.parts().front().inputs;
  // "понедельник, 14 декабря 2026" for the day `later` days after the start's.
  const auto dayText = [&](long later) {
    if (!plan.startDate()) {
      return std::u8string(
          weekdayName(static_cast<Weekday>((inputs.startWeekday + later) % kDaysPerWeek)));
    }
    const Date date = plan.dateOf(later);
    return std::u8string(weekdayName(weekdayOf(date))) + u8", " + dateText(date);
  };
  // "08:00"; a start moved past midnight as answered, and when that is: "25:00 (то есть
  // вторник, 15 декабря 2026, 01:00)".
  const long long minutes = inputs.startHour * 60LL + inputs.startMinute;
  std::u8string start = dayText(0) + u8", ";
  if (inputs.startMinute >= 60) {
    start += decimalText(inputs.startHour) + u8" ч " + decimalText(inputs.startMinute) + u8" мин";
  } else {
    start += (inputs.startHour < 24
                  ? clockText(static_cast<unsigned>(inputs.startHour * 60)).substr(0, 2)
                  : decimalText(inputs.startHour)) +
             u8":" + clockText(static_cast<unsigned>(inputs.startMinute)).substr(3);
  }
  if (inputs.startHour >= 24 || inputs.startMinute >= 60) {
    start += u8" (то есть " + dayText(static_cast<long>(minutes / 1440)) + u8", " +
             clockText(static_cast<unsigned>(minutes % 1440)) + u8")";
  }
  const auto pair = [&](std::u8string_view name, std::u8string_view text) {
    if (out.size() > 1) out += ',';
    out += '[';
    appendJson(out, std::u8string(name) + u8":");
    out += ',';
    appendJson(out, text);
    out += ']';
  };
  std::u8string_view named;
  for (Question question : kQuestions) {
    const std::u8string_view name = answerName(question);
    // The three of the start share their name and read as its moment.
    if (name == named) continue;
    named = name;
    if (name == answerName(Question::kWeekday)) {
      pair(name, start);
    } else if (question == Question::kDays && plan.changed()) {
      pair(name, planDaysText(plan));
    } else {
      pair(name, answerText(question, inputs));
    }
  }
  // Each change of pace, from the half it takes over at to its last; a cut by a share of the
  // dose by each of its parts, named as the plan's.
  const auto& parts = plan.parts();
  for (std::size_t part = 1; part < parts.size(); ++part) {
    const bool periods = continuesChange(parts, part) ||
                         (part + 1 < parts.size() && continuesChange(parts, part + 1));
    const std::u8string number = decimalText(static_cast<long long>(parts[part].change));
    if (parts[part].takenFor >= 0) {
      // A half taken at another time, and the plan from it at the pace it had.
      const PartSpan span = partSpan(plan, part);
      const long long own = parts[part].takenFor;
      const std::u8string_view which = own / 1440 < parts[part].startDay ? u8" накануне"
                                       : own / 1440 > parts[part].startDay ? u8" следующего дня"
                                                                           : u8"";
      pair(u8"Изменение № " + number + u8" (половинка принята в другое время)",
           u8"с " + span.from + u8" (вместо " + clockText(static_cast<unsigned>(own % 1440)) +
               std::u8string(which) + u8")" + (span.to.empty() ? u8"" : u8", по " + span.to) +
               u8" — " + paceText(parts[part]));
      continue;
    }
    if (parts[part].shareWeeks > 0) {
      // The rule as she asked for it, then the parts it makes.
      pair(u8"Изменение темпа № " + number,
           u8"с " + partSpan(plan, part).from + u8" — снижение на " +
               realText(parts[part].sharePercent) + u8" % от суточной дозы за каждые " +
               decimalText(static_cast<long long>(parts[part].shareWeeks)) +
               u8" нед., пока суточная доза в начале периода выше " +
               realText(parts[part].shareFloor) + u8" табл., затем до нуля");
    }
    pair(u8"Изменение темпа № " + number +
             (periods ? u8", часть " + decimalText(static_cast<long long>(part + 1)) + u8" плана"
                      : u8""),
         partSpan(plan, part).span + u8" — " + paceText(parts[part]));
  }
  return out + "]";
}

std::string planTakenChoicesJson(const Plan& plan, Date today, unsigned minute) {
  std::string out = "[";
  const PlanCalendar& calendar = plan.calendar();
  if (!plan.startDate() || !calendar.complete()) return out + "]";
  const long day = daysFromCivil(today) - daysFromCivil(*plan.startDate());
  // From the last half due on: moving one before it would move halves already taken.
  const std::uint32_t next = calendar.halfFrom(day * 1440LL + minute + 1);
  const std::uint32_t due = std::max<std::uint32_t>(next, 1) - 1;
  for (const long which : {day - 1, day}) {
    if (which < 0) continue;
    const auto [first, end] = calendar.halvesOn(static_cast<unsigned>(which));
    for (std::uint32_t half = std::max<std::uint32_t>({first, 1, due}); half < end; ++half) {
      const std::u8string clock = clockText(calendar.minutes()[half]);
      const Date date = plan.dateOf(which);
      if (out.size() > 1) out += ',';
      out += JsonObject()
                 .text("half", isoDate(date) + u8"T" + clock)
                 .text("label", std::u8string(which == day ? u8"сегодня, " : u8"вчера, ") +
                                    dayAndMonth(date) + u8", в " + clock)
                 .done();
    }
  }
  return out + "]";
}

std::u8string chainFacts(const Plan& plan, long long nowClock) {
  const PlanSummary& summary = plan.summary();
  std::u8string text = u8"План составлен (частей: " +
                       decimalText(static_cast<long long>(plan.parts().size())) +
                       u8", дней в плане: " + decimalText(summary.lastDayNumber) +
                       u8", половинок: " + decimalText(summary.halves) + u8", дней с приёмом: " +
                       decimalText(summary.daysWithAHalf) + u8"); ";
  if (summary.end == ScheduleEnd::kDaysUsedUp) {
    const PlanPart& last = plan.parts().back();
    if (last.weeks > 0) {
      return text + u8"в последней части рассчитаны все заданные недели (" +
             decimalText(last.weeks) + u8").";
    }
    return text + u8"в последней части рассчитаны все заданные дни (" +
           decimalText(std::max(last.inputs.dayBudget, 1)) + u8").";
  }
  if (summary.end == ScheduleEnd::kDoseUsedUp) {
    const auto& minutes = plan.calendar().minutes();
    const bool past = !minutes.empty() &&
                      plan.clockOfHalf(static_cast<std::uint32_t>(minutes.size() - 1)) < nowClock;
    return text + (past ? u8"доза дошла до нуля" : u8"доза дойдёт до нуля") +
           u8": последняя половинка — на " + decimalText(summary.lastDayNumber) + u8"-й день.";
  }
  return text + u8"план рассчитан не до конца из-за технического ограничения.";
}

}  // namespace taper
