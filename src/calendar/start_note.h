// What is said of a start date already past: the plan is made from it as typed, and the
// person is told how far on it is by now.
#pragma once

#include <cstdint>
#include <string>

#include "calendar/dates.h"
#include "engine/inputs.h"
#include "engine/plan_lookup.h"

namespace taper {

/// The most halves gone through to find today's dose; beyond them, only the date is said.
inline constexpr std::int64_t kMostHalvesToToday = 4'000'000;

/// The first half, at minute `minute` of `today` or later, of the plan of `inputs` that starts
/// on `start`, going through at most kMostHalvesToToday halves.
HalfAt halfFromNow(const TaperInputs& inputs, Date start, Date today, unsigned minute);

/// What to say at the start date's field where `start` is before `today`: that the plan began
/// then, and, where its answers are all given (`inputs`), the daily dose at its next half
/// from minute `minute` of today (the dose falls between halves: the one at a half is what
/// the plan says), or that every half has passed. Empty from today on.
std::u8string pastStartText(const TaperInputs* inputs, Date start, Date today, unsigned minute);

}  // namespace taper
