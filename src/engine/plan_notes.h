// What a person is told about a plan written whole, beyond its lines: a plan that grows, one
// without a half, one cut short, and how it ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogue.h"
#include "engine/inputs.h"
#include "engine/schedule.h"

namespace taper {

/// Answers that are likely typos, though the plan follows them as typed: a starting dose
/// above kOftenDose (halves less than an hour apart: "15" for 1.5), and a weekly reduction
/// at or above the starting dose (the dose gone within a week: "25" for a quarter). Each is
/// a line to say, empty where the answers do not call for it; the reduction's reads the
/// dose too.
std::u8string doseWarning(const TaperInputs& inputs);
std::u8string reductionWarning(const TaperInputs& inputs);
/// The warning of the answer to `question` (the dose's or the reduction's), else empty.
std::u8string answerWarning(Question question, const TaperInputs& inputs);
/// The largest starting dose whose halves are at least an hour apart.
inline constexpr int kOftenDose = 12;

/// The lines for standard error, without the program's name: each thing about the plan
/// that its file does not say and its reader must know. Empty for a plan that ended as
/// planned.
std::vector<std::u8string> planWarnings(const TaperInputs& inputs, const PlanSummary& plan);
/// The same in one line that needs no memory (UTF-8, "taper: " before it, a line feed after
/// it), or nullptr where there are none.
const char* shortPlanWarning(const TaperInputs& inputs, const PlanSummary& plan);
/// What the plan holds, how it ended, and whether it grows, in parentheses and clauses
/// that follow the words saying where it is.
std::u8string planFacts(const TaperInputs& inputs, const PlanSummary& plan);
/// The last line on a terminal: where the plan is (`path`, UTF-8), what it holds, how it
/// ended, whether it grows or its answers look mistyped, and how many halves fall at night.
std::u8string closingLine(std::u8string_view path, const TaperInputs& inputs,
                          const PlanSummary& plan);

}  // namespace taper
