// What a person reads about a finished plan besides its lines: warnings and the closing line.
#include "plan_notes.h"

#include <algorithm>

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

std::u8string growth(const TaperInputs& inputs) {
  return u8"растёт на " + realText(-inputs.weeklyReduction) + u8" табл. в неделю";
}

// Why the plan was cut short; empty for one that was not.
std::u8string cutShortNote(const PlanSummary& plan) {
  if (plan.end == ScheduleEnd::kClockLimit) {
    return u8"план обрезан: следующий приём слишком далеко от начала (больше 2^31 минут)";
  }
  if (plan.end == ScheduleEnd::kDoseLimit) {
    return u8"план обрезан: доза превысила " + decimalText(kMaxDailyDose) + u8" таблеток в день";
  }
  return {};
}

// Why a plan holds no half at all; empty where it holds some.
std::u8string emptyPlanNote(const TaperInputs& inputs, const PlanSummary& plan) {
  if (plan.halves > 0) return {};
  if (inputs.startDose <= 0) {
    return u8"в плане нет ни одной половинки: начальная доза (" + realText(inputs.startDose) +
           u8") не больше нуля";
  }
  return u8"в плане нет ни одной половинки: заданные дни кончились раньше первого приёма";
}

std::u8string howItEnded(const TaperInputs& inputs, const PlanSummary& plan) {
  if (std::u8string note = emptyPlanNote(inputs, plan); !note.empty()) return note;
  if (cutShort(plan)) return cutShortNote(plan);
  if (plan.end == ScheduleEnd::kDaysUsedUp) {
    return u8"рассчитаны все заданные дни (" + decimalText(std::max(inputs.dayBudget, 1)) + u8")";
  }
  return u8"доза дошла до нуля, последняя половинка приходится на " + decimalText(plan.lastDay) +
         u8"-й день";
}

}  // namespace

std::vector<std::u8string> planWarnings(const TaperInputs& inputs, const PlanSummary& plan) {
  std::vector<std::u8string> lines;
  if (grows(inputs, plan)) {
    lines.push_back(u8"внимание: убавка за неделю отрицательная (" +
                    realText(inputs.weeklyReduction) + u8"), поэтому доза не снижается, а " +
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

std::u8string closingLine(std::u8string_view path, const TaperInputs& inputs,
                          const PlanSummary& plan) {
  std::u8string line = u8"План записан в " + std::u8string(path) + u8" (половинок: " +
                       decimalText(plan.halves) + u8", дней с приёмом: " +
                       decimalText(plan.daysWithAHalf) + u8"); " + howItEnded(inputs, plan);
  if (grows(inputs, plan)) line += u8"; внимание: доза " + growth(inputs);
  return line + u8".";
}

}  // namespace taper
