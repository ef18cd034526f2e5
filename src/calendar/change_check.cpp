// The change form's answers, checked as the first form's are.
#include "calendar/change_check.h"

#include <optional>
#include <vector>

#include "calendar/calendar_text.h"
#include "calendar/chain.h"
#include "engine/dialogue.h"
#include "text/decimal_text.h"
#include "text/form_data.h"
#include "text/utf8.h"

namespace taper {

// Reads exactly "YYYY-MM-DDTHH:MM" and returns the day counted from the plan's start date with the
// minute of that day: for a start of 2027-01-05, "2027-01-07T08:30" gives day 2, minute 510. A
// date before the start gives a negative day, which is not refused here. The plan must have a
// start date, since it is dereferenced without a test. On failure only `refusal` is set.
std::optional<ChangeMoment> readChangeMoment(const Plan& plan, std::string_view text,
                                             std::u8string& refusal) {
  const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  // The length is tested first, so the indexing after it stays in range; the date's own characters
  // are left to parseDate.
  if (text.size() != 16 || text[10] != 'T' || text[13] != ':' || !digit(11) || !digit(12) ||
      !digit(14) || !digit(15)) {
    // A link's moment typed by hand: what is wrong with it, where both are there.
    const std::size_t t = text.find('T');
    const auto quoted = [](std::string_view part) {
      return u8"«" + std::u8string(part.begin(), part.end()) + u8"»";
    };
    // The blame goes to the first thing wrong: a missing half, then the date, and otherwise the
    // time. "2027-01-05T08:00:00" has a readable date, so its time is refused for the extra
    // seconds.
    if (t == std::string_view::npos || t == 0 || t + 1 == text.size()) {
      refusal = u8"нужны и дата, и время, когда меняется темп.";
    } else if (t != 10 || !parseDate(text.substr(0, t))) {
      refusal = u8"дата " + quoted(text.substr(0, t)) +
                u8" записана неверно: нужно в виде ГГГГ-ММ-ДД, например 2027-01-05.";
    } else {
      refusal = u8"время " + quoted(text.substr(t + 1)) +
                u8" записано неверно: нужно в виде ЧЧ:ММ, например 08:00.";
    }
    return std::nullopt;
  }
  const auto date = parseDate(text.substr(0, 10));
  const unsigned hour = (text[11] - '0') * 10u + (text[12] - '0');
  const unsigned minute = (text[14] - '0') * 10u + (text[15] - '0');
  // Two digits can still say 24 to 99 hours or 60 to 99 minutes, and a date in the right layout
  // may not parse; both end here.
  if (!date || hour > 23 || minute > 59) {
    refusal = u8"такой даты или времени не существует, проверьте их.";
    return std::nullopt;
  }
  return ChangeMoment{daysFromCivil(*date) - daysFromCivil(*plan.startDate()), hour * 60 + minute};
}

// Fields with other names are ignored, those not sent stay empty, and of a repeated name the last
// value stands. `moment` is left as the caller had it when the form has neither its own moment nor
// a half taken at another time.
ChangeAsked readChangeAsked(std::string_view formData, std::string& moment) {
  ChangeAsked asked;
  for (const FormPair& pair : readFormData(formData)) {
    for (auto [name, value] : {std::pair{"change", &moment},
                               {"cut", &asked.cut},
                               {"days", &asked.days},
                               {"weeks", &asked.weeks},
                               {"pct", &asked.pct},
                               {"every", &asked.every},
                               {"floor", &asked.floor},
                               {"half", &asked.half},
                               {"taken", &asked.taken}}) {
      if (pair.name == name) *value = pair.value;
    }
  }
  // Such a half is itself the moment of the change. If just the time it was taken was filled in,
  // the moment becomes empty and is later refused as missing.
  if (asked.byTaken()) moment = asked.half;
  return asked;
}

// A returned text means refusal; nullopt means success, and only then is `takenClock` set.
std::optional<std::u8string> readTaken(const Plan& plan, ChangeAsked& asked) {
  std::u8string why;
  const auto at = readChangeMoment(plan, asked.taken, why);
  // Recognised by its wording: if the opening of that refusal in readChangeMoment changes, this
  // must change with it, or the general text is shown instead.
  if (!at && why.starts_with(u8"нужны и дата, и время")) {
    return u8"нужны и дата, и время, когда приняли половинку.";
  }
  if (!at) return why;
  // Minutes from midnight of the start day, so day 2 at 08:30 is 2 * 1440 + 510 = 3390.
  asked.takenClock = at->day * 1440LL + at->minute;
  return std::nullopt;
}

namespace {

// A half taken at another time, checked: why not at `half` (its own moment) or `taken`, or how
// the halves after it move.
void checkTaken(const Plan& plan, const std::vector<PlanPart>& before, ChangeMoment at,
                ChangeAsked asked, long long nowClock, std::u8string& half, std::u8string& taken,
                std::u8string& moved) {
  if (auto why = readTaken(plan, asked)) {
    taken = utf8::upperFirstLetter(*why);
    return;
  }
  // Said before it happened, it would have her take that half again when the time comes.
  if (asked.takenClock > nowClock) {
    taken = u8"Это время ещё не наступило: укажите, когда половинку приняли на самом деле.";
    return;
  }
  // The change is tried on a copy, for its refusal alone; the resulting parts are dropped.
  std::vector<PlanPart> parts = before;
  if (auto refusal = addChange(parts, at.day, at.minute, asked)) {
    (refusal->answer == u8"половинка" ? half : taken) = std::move(refusal->text);
    return;
  }
  const long long by = asked.takenClock - (at.day * 1440LL + at.minute);
  const long long minutes = by < 0 ? -by : by;
  // 90 minutes reads as hours and minutes, 120 as hours alone, 45 as minutes alone; the test for
  // under 60 keeps the text from being empty at zero.
  const std::u8string amount =
      (minutes >= 60 ? decimalText(minutes / 60) + u8" ч " : u8"") +
      (minutes % 60 != 0 || minutes < 60 ? decimalText(minutes % 60) + u8" мин" : u8"");
  moved = u8"Все следующие половинки сдвинутся на " + amount + (by > 0 ? u8" позже" : u8" раньше") +
          u8", дозы останутся прежними.";
}

}  // namespace

// Tries the change without keeping it and reports what it finds under each answer's name; texts
// with nothing to say stay empty. The moment is settled first, because the dose and the other
// answers are judged at the half it leads to.
std::string changeCheckJson(const Plan& plan, std::string_view moment, const ChangeAsked& asked,
                            Date today, unsigned minute, bool replacing) {
  // When the last change is being replaced, the answers are judged against the plan as it stood
  // before that change.
  const std::vector<PlanPart> before =
      replacing && plan.made() ? withoutLastChange(plan.parts()) : plan.parts();
  std::u8string momentRefusal, cutWarning, takeover, past;
  // Each answer's refusal, by its name.
  std::u8string cut, days, weeks, pct, every, floor, halfRefusal, takenRefusal, moved;
  // Must come first: the branches below rely on a start date and on at least one part.
  if (!plan.made() || !plan.startDate()) {
    momentRefusal =
        u8"Изменить темп можно, только если план составлен и в нём указана дата начала.";
  } else if (const auto at = readChangeMoment(plan, moment, momentRefusal); !at) {
    momentRefusal = utf8::upperFirstLetter(momentRefusal);
  } else if (asked.byTaken()) {
    checkTaken(plan, before, *at, asked, plan.clockOf(today, minute), halfRefusal, takenRefusal,
               moved);
  } else if (Takeover half; auto refusal = findTakeover(before, at->day, at->minute, half)) {
    // Where the change takes over, found as the change itself finds it; a moment too early
    // said with the first it may be after.
    momentRefusal = utf8::upperFirstLetter(refusal->text);
    const long long first = takeoverClock(before[lastChangeStart(before)]);
    // Only a moment at or before the last change's first half gets that half's date and time
    // added. The full stop is taken off and put back after the bracket, hence the test for it.
    if (at->day * 1440LL + at->minute <= first && momentRefusal.ends_with(u8".")) {
      momentRefusal.pop_back();
      momentRefusal += u8" (" + dateText(plan.dateOf(static_cast<long>(first / 1440))) + u8", " +
                       clockText(static_cast<unsigned>(first % 1440)) + u8").";
    }
  } else {
    const auto day = static_cast<long>(half.clock / 1440);
    const std::u8string when =
        dateText(plan.dateOf(day)) + u8" в " + clockText(static_cast<unsigned>(half.clock % 1440));
    const std::u8string dose = doseText(half.dose);
    if (half.afterEnd) {
      takeover = u8"Последняя половинка плана — " + when + u8": новый темп начнётся с неё";
    } else {
      takeover = u8"Новый темп начнётся с половинки " + when;
    }
    takeover += u8"; суточная доза на момент этой половинки — " + dose + u8" табл.";
    // "с 31 января 2027, 22:04, до настоящего момента".
    const std::u8string since = u8"с " + dateText(plan.dateOf(day)) + u8", " +
                                clockText(static_cast<unsigned>(half.clock % 1440)) +
                                u8", до настоящего момента";
    // The half's clock is compared, not the moment typed: a moment already past whose next half is
    // still to come gets no notice.
    if (half.afterEnd && half.clock < plan.clockOf(today, minute)) {
      // Halves she had no plan for: in the past, and said so.
      past =
          u8"Это время уже прошло: в плане появятся и половинки " + since + u8" — по новому темпу.";
    } else if (half.clock < plan.clockOf(today, minute)) {
      past = u8"Это время уже прошло: половинки " + since + u8" будут пересчитаны по новому темпу.";
    }
    if (!asked.byShare()) {
      TaperInputs inputs;
      // The dose at the takeover stands as the start dose, so the reduction is measured against
      // what is taken then, not at the plan's beginning.
      inputs.startDose = half.dose;
      if (auto refusal = acceptAnswer(Question::kReduction, asked.cut, inputs)) {
        cut = std::move(*refusal);
      } else if (inputs.weeklyReduction < 0) {
        // A warning, not a refusal: at a dose of 2 a reduction of 2.5 is warned about and 0.125 is
        // not. A reduction of 0 holds the dose and never warns.
        cut = u8"При изменении темпа доза не может расти: нужно число не меньше 0, например 0.125.";
      } else if (inputs.weeklyReduction > 0 && inputs.weeklyReduction >= inputs.startDose) {
        // "125" for 0.125: the dose gone within the week.
        cutWarning =
            u8"Внимание: снижение за неделю (" + realText(inputs.weeklyReduction) +
            u8" табл.) не меньше суточной дозы на момент изменения (" + dose +
            u8" табл.), и доза дойдёт до нуля за первую же неделю. Проверьте, нет ли опечатки.";
      }
    }
    // The rest as the change itself takes them: its refusal at the answer it names.
    std::vector<PlanPart> parts = before;
    ChangeAsked rest = asked;
    // The reduction was already judged above. A plain 0 in its place keeps a bad one from being
    // refused a second time, under the days, and from hiding a refusal of the days or weeks.
    if (!asked.byShare()) rest.cut.assign(1, '0');
    if (auto refusal = addChange(parts, at->day, at->minute, rest)) {
      const std::u8string_view name = refusal->answer;
      // The weeks' refusal belongs to a different field for a cut by share. Any other name, the
      // empty one included, falls to the days.
      std::u8string& field = name == u8"процент"  ? pct
                             : name == u8"порог"  ? floor
                             : name == u8"недели" ? (asked.byShare() ? every : weeks)
                                                  : days;
      field = std::move(refusal->text);
    }
  }
  return JsonObject()
      .text("moment", momentRefusal)
      .text("cut", cut)
      .text("days", days)
      .text("weeks", weeks)
      .text("pct", pct)
      .text("every", every)
      .text("floor", floor)
      .text("half", halfRefusal)
      .text("taken", takenRefusal)
      .text("cutWarning", cutWarning)
      .text("takeover", takeover)
      .text("past", past)
      .text("moved", moved)
      .done();
}

}  // namespace taper
