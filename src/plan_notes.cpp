// What a person reads about a finished plan besides its lines: warnings and the closing line.
#include "plan_notes.h"

#include <algorithm>
#include <cmath>

#include "decimal_text.h"

namespace taper {
namespace {

// A negative weekly reduction makes the dose grow: a person who read "убавляется" and typed
// a minus must hear it.
bool grows(const TaperInputs& inputs, const PlanSummary& plan) {
  return inputs.weeklyReduction < 0 && plan.halves > 0;
}

bool cutShort(const PlanSummary& plan) {
  return plan.end == ScheduleEnd::kClockLimit || plan.end == ScheduleEnd::kDoseLimit;
}

// "таблетки" after a fraction, else as the whole number asks: 1 таблетку, 2 таблетки, 5 таблеток.
std::u8string_view tablets(double count) {
  if (count != std::floor(count) || count >= 1e15) return u8"таблетки";
  const auto whole = static_cast<long long>(count);
  if (whole % 10 == 1 && whole % 100 != 11) return u8"таблетку";
  if (whole % 10 >= 2 && whole % 10 <= 4 && (whole % 100 < 12 || whole % 100 > 14)) {
    return u8"таблетки";
  }
  return u8"таблеток";
}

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
  if (inputs.startDose == 0) return u8"в плане нет ни одной половинки: начальная доза равна нулю";
  if (inputs.startDose < 0) {
    return u8"в плане нет ни одной половинки: начальная доза отрицательная (" +
           realText(inputs.startDose) + u8")";
  }
  return u8"в плане нет ни одной половинки: заданное число дней закончилось раньше первого "
         u8"приёма";
}

std::u8string howItEnded(const TaperInputs& inputs, const PlanSummary& plan) {
  if (std::u8string note = emptyPlanNote(inputs, plan); !note.empty()) return note;
  if (cutShort(plan)) return cutShortNote(plan);
  if (plan.end == ScheduleEnd::kDaysUsedUp) {
    return u8"рассчитаны все заданные дни (" + decimalText(std::max(inputs.dayBudget, 1)) + u8")";
  }
  return u8"доза дошла до нуля, последняя половинка — на " + decimalText(plan.lastDay) +
         u8"-й день";
}

}  // namespace

std::vector<std::u8string> planWarnings(const TaperInputs& inputs, const PlanSummary& plan) {
  std::vector<std::u8string> lines;
  if (grows(inputs, plan)) {
    lines.push_back(u8"внимание: снижение за неделю отрицательное (" +
                    realText(inputs.weeklyReduction) + u8"): суточная доза не уменьшается, а " +
                    growth(inputs));
  }
  for (std::u8string note : {emptyPlanNote(inputs, plan), cutShortNote(plan)}) {
    if (!note.empty()) lines.push_back(std::move(note));
  }
  return lines;
}

const char* shortPlanWarning(const TaperInputs& inputs, const PlanSummary& plan) {
  if (cutShort(plan)) return "taper: план обрезан\n";
  if (grows(inputs, plan)) return "taper: внимание: доза в плане растёт\n";
  if (plan.halves == 0) return "taper: в плане нет ни одной половинки\n";
  return nullptr;
}

std::u8string planFacts(const TaperInputs& inputs, const PlanSummary& plan) {
  std::u8string facts = u8"(половинок: " + decimalText(plan.halves) + u8", дней с приёмом: " +
                        decimalText(plan.daysWithAHalf) + u8"); " + howItEnded(inputs, plan);
  if (grows(inputs, plan)) facts += u8"; внимание: суточная доза " + growth(inputs);
  return facts;
}

std::u8string closingLine(std::u8string_view path, const TaperInputs& inputs,
                          const PlanSummary& plan) {
  return u8"План записан в " + std::u8string(path) + u8" " + planFacts(inputs, plan) + u8".";
}

}  // namespace taper
