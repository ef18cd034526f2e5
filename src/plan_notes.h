// What a person is told about a plan written whole, beyond its lines: a plan that grows, one
// without a half, one cut short, and how it ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schedule.h"
#include "taper.h"

namespace taper {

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
/// ended, and whether it grows.
std::u8string closingLine(std::u8string_view path, const TaperInputs& inputs,
                          const PlanSummary& plan);

}  // namespace taper
