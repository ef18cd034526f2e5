// What a person reads about a finished plan besides its lines: warnings and the closing line.
#include "engine/plan_notes.h"

#include <algorithm>
#include <cmath>

#include "text/decimal_text.h"

namespace taper {
namespace {

// A negative weekly reduction makes the dose grow: a person who read "убавляется" and typed
// a minus must hear it.
bool grows(const TaperInputs& inputs, const PlanSummary& plan) {
  // An empty plan never counts as growing, whatever the reduction's sign, so the notes on growth
  // and on a plan without a half never appear together.
  return inputs.weeklyReduction < 0 && plan.halves > 0;
}

// These are the two ends for which cutShortNote has a text. howItEnded relies on that: it returns
// the note unchecked once this is true, so a new cut-short end needs adding in both.
bool cutShort(const PlanSummary& plan) {
  return plan.end == ScheduleEnd::kClockLimit || plan.end == ScheduleEnd::kDoseLimit;
}

// "таблетки" after a fraction, else as the whole number asks: 1 таблетку, 2 таблетки, 5 таблеток.
std::u8string_view tablets(double count) {
  // The bound also keeps infinity and huge values away from the cast below, which is undefined for
  // what a long long cannot hold.
  if (count != std::floor(count) || count >= 1e15) return u8"таблетки";
  const auto whole = static_cast<long long>(count);
  // The last two digits rule out the teens: 21 takes this form, while 11 and 111 fall through to
  // the last return.
  if (whole % 10 == 1 && whole % 100 != 11) return u8"таблетку";
  if (whole % 10 >= 2 && whole % 10 <= 4 && (whole % 100 < 12 || whole % 100 > 14)) {
    return u8"таблетки";
  }
  return u8"таблеток";
}

// "48 минут", or "55–56 минут" where the interval falls between two whole minutes.
std::u8string minutesText(double minutes) {
  // An interval of 55.4 gives low 55 and high 56, so both are printed; a whole 48 gives the same
  // number twice and is printed once. The noun agrees with the upper number, the one next to it.
  const auto low = static_cast<long long>(std::floor(minutes));
  const auto high = static_cast<long long>(std::ceil(minutes));
  const std::u8string range = low == high ? std::u8string() : decimalText(low) + u8"–";
  return range + countedText(high, u8"минуту", u8"минуты", u8"минут");
}

// Expects a negative reduction, as grows ensures, and flips its sign: -0.5 reads as growth by 0.5.
// The clause has no subject, so each caller puts the daily dose before it.
std::u8string growth(const TaperInputs& inputs) {
  const double weekly = -inputs.weeklyReduction;
  return u8"каждую неделю растёт на " + realText(weekly) + u8" " + std::u8string(tablets(weekly));
}

// Why the plan was cut short; empty for one that was not.
std::u8string cutShortNote(const PlanSummary& plan) {
  if (plan.end == ScheduleEnd::kClockLimit) {
    // 2^31 minutes are 4083 years.
    return u8"план обрезан: следующий приём пришёлся бы больше чем через 4000 лет после начала";
  }
  if (plan.end == ScheduleEnd::kDoseLimit) {
    return u8"план обрезан: суточная доза превысила бы " + decimalText(kMaxDailyDose) +
           u8" таблеток";
  }
  return {};
}

// Why a plan holds no half at all; empty where it holds some.
std::u8string emptyPlanNote(const TaperInputs& inputs, const PlanSummary& plan) {
  if (plan.halves > 0) return {};
  // Zero and negative doses are told apart first, because the last return blames the day count and
  // is meant only for a dose above zero.
  if (inputs.startDose == 0) return u8"в плане нет ни одной половинки: начальная доза равна нулю";
  if (inputs.startDose < 0) {
    return u8"в плане нет ни одной половинки: начальная доза отрицательная (" +
           realText(inputs.startDose) + u8" табл.)";
  }
  return u8"в плане нет ни одной половинки: заданное число дней закончилось раньше первого "
         u8"приёма";
}

std::u8string howItEnded(const TaperInputs& inputs, const PlanSummary& plan) {
  // Emptiness goes first: without a half lastDayNumber is 0, and the closing sentence would name
  // day 0 as the day of the last half.
  if (std::u8string note = emptyPlanNote(inputs, plan); !note.empty()) return note;
  if (cutShort(plan)) return cutShortNote(plan);
  if (plan.end == ScheduleEnd::kDaysUsedUp) {
    // A day budget below 1 is reported as 1.
    return u8"рассчитаны все заданные дни (" + decimalText(std::max(inputs.dayBudget, 1)) + u8")";
  }
  return u8"доза дошла до нуля, последняя половинка — на " + decimalText(plan.lastDayNumber) +
         u8"-й день";
}

// Strictly above the limit: a dose of exactly 12 brings no warning.
bool oftenHalves(const TaperInputs& inputs) { return inputs.startDose > kOftenDose; }

bool reductionTakesAll(const TaperInputs& inputs) {
  // Without the first test a zero dose with a zero reduction would match, since 0 >= 0;
  // emptyPlanNote speaks for such a dose instead.
  return inputs.startDose > 0 && inputs.weeklyReduction >= inputs.startDose;
}

// The mistyped answers' warnings, in the order asked.
std::vector<std::u8string> answerWarnings(const TaperInputs& inputs) {
  std::vector<std::u8string> lines;
  // The elements of a braced list are const, so the loop takes each by value and can then move its
  // own copy.
  for (std::u8string line : {doseWarning(inputs), reductionWarning(inputs)}) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::u8string doseWarning(const TaperInputs& inputs) {
  if (!oftenHalves(inputs)) return {};
  // The check above leaves only doses over kOftenDose, so the divisor is never zero.
  const double interval = kIntervalAtOneTablet / inputs.startDose;
  // An interval of exactly one minute needs its own singular wording, as minutesText would put a
  // "1" after the plural "каждые".
  const std::u8string often =
      interval == 1 ? std::u8string(u8"каждую минуту") : u8"каждые " + minutesText(interval);
  return u8"внимание: при начальной дозе " + realText(inputs.startDose) +
         u8" табл. в сутки половинки идут чаще раза в час — " + often;
}

std::u8string reductionWarning(const TaperInputs& inputs) {
  // Equality counts too: a dose of 2 reduced by 2 a week gets the warning.
  if (!reductionTakesAll(inputs)) return {};
  return u8"внимание: снижение за неделю (" + realText(inputs.weeklyReduction) +
         u8" табл.) не меньше начальной суточной дозы (" + realText(inputs.startDose) +
         u8" табл.), и доза дойдёт до нуля в первую же неделю; снижение — это на сколько "
         u8"таблеток суточная доза уменьшается за неделю, например 0.25";
}

std::u8string answerWarning(Question question, const TaperInputs& inputs) {
  if (question == Question::kDose) return doseWarning(inputs);
  if (question == Question::kReduction) return reductionWarning(inputs);
  return {};
}

std::vector<std::u8string> planWarnings(const TaperInputs& inputs, const PlanSummary& plan) {
  std::vector<std::u8string> lines = answerWarnings(inputs);
  if (grows(inputs, plan)) {
    lines.push_back(u8"внимание: снижение за неделю отрицательное (" +
                    realText(inputs.weeklyReduction) +
                    u8" табл.): суточная доза не уменьшается, а " + growth(inputs));
  }
  // At most one line comes from growth and emptiness, but a growing plan can also be cut short,
  // and then both lines are given.
  for (std::u8string note : {emptyPlanNote(inputs, plan), cutShortNote(plan)}) {
    if (!note.empty()) lines.push_back(std::move(note));
  }
  return lines;
}

const char* shortPlanWarning(const TaperInputs& inputs, const PlanSummary& plan) {
  // Only the first match is told, so the order is a ranking: a growing plan stopped at the dose
  // limit is reported as cut short. The conditions mirror those of planWarnings and must change
  // with them. The results are string literals, which the caller must not free.
  if (cutShort(plan)) return "taper: план обрезан\n";
  if (grows(inputs, plan)) return "taper: внимание: доза в плане растёт\n";
  if (plan.halves == 0) return "taper: в плане нет ни одной половинки\n";
  if (oftenHalves(inputs) || reductionTakesAll(inputs)) {
    return "taper: внимание: проверьте начальную дозу и снижение за неделю\n";
  }
  return nullptr;
}

std::u8string planFacts(const TaperInputs& inputs, const PlanSummary& plan) {
  std::u8string facts = u8"(половинок: " + decimalText(plan.halves) + u8", дней с приёмом: " +
                        decimalText(plan.daysWithAHalf) + u8"); " + howItEnded(inputs, plan);
  // The growth clause is added here, so closingLine gets it through this text and must not add it
  // again.
  if (grows(inputs, plan)) facts += u8"; внимание: суточная доза " + growth(inputs);
  return facts;
}

std::u8string closingLine(std::u8string_view path, const TaperInputs& inputs,
                          const PlanSummary& plan) {
  std::u8string line = u8"План записан в " + std::u8string(path) + u8" " + planFacts(inputs, plan);
  // The warnings on standard error may have scrolled away by now.
  if (oftenHalves(inputs)) line += u8"; внимание: половинки идут чаще раза в час";
  if (reductionTakesAll(inputs)) {
    line += u8"; внимание: снижение за неделю не меньше начальной суточной дозы";
  }
  // An empty plan gets no word about the night, since its emptiness has already been told.
  if (plan.halves > 0) {
    line += plan.nightHalves == 0
                ? u8"; ночью, с 23:00 до 07:00, половинок нет"
                : u8"; ночью, с 23:00 до 07:00, — " + halvesText(plan.nightHalves) + u8" из " +
                      decimalText(plan.halves);
  }
  // Each clause brings its own leading "; " and no full stop, so the line can end after whichever
  // clause came last.
  return line + u8".";
}

}  // namespace taper
