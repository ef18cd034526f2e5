// A plan whose pace changes on the way, as a doctor changes it: its first part made from the
// answers, each later part a plan by the same rules from the first half at or after the
// moment of a change, at the dose the plan holds there, with the new reduction and days.
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/reminders.h"
#include "engine/inputs.h"

namespace taper {

/// One part of a plan: the answers that make it, as the console takes them, and where it
/// stands in the whole.
struct PlanPart {
  TaperInputs inputs;
  long startDay = 0;  ///< its start day, from the first part's start day
  /// Where the next part takes over, on this part's clock (minutes from midnight of its start
  /// day): the next part's first half is this part's half at that minute. LLONG_MAX for the
  /// last part.
  long long endClock = LLONG_MAX;
};

/// The most halves gone through to find the half a change takes over at.
inline constexpr std::int64_t kMostHalvesToAChange = 8'000'000;

/// Why a change of pace cannot be: the answer it is about ("снижение", "дни"; empty where it is
/// about the moment) and the reason, as that answer's refusal says it or as a clause.
struct ChangeRefusal {
  std::u8string_view answer;
  std::u8string text;
};

/// Adds to `parts` (the first part at least) the part that takes over from the first half of
/// the last part at minute `minute` of day `day` (from the first part's start day) or later,
/// with the reduction and days typed as the console takes them. Why it cannot, where it
/// cannot: no such half (the moment not after the last part's first half, or after its last
/// half), or an answer refused.
std::optional<ChangeRefusal> addChange(std::vector<PlanPart>& parts, long day, unsigned minute,
                                       std::string_view reductionText, std::string_view daysText);

/// The names of the events of the plan made of `parts`, whose calendar is `calendar`: the first
/// part's halves named `keys[0]`, each later part's by its own key after those before it's.
EventNames chainEventNames(const std::vector<PlanPart>& parts, const PlanCalendar& calendar,
                           const std::vector<std::string>& keys);

/// The events that the changes of `parts` moved, on days [firstDay, endDay) of the plan: the
/// halves each part before a change would have had from where the change takes over, each
/// with the name it had in the plan as it stood before that change.
std::vector<MovedHalf> movedHalves(const std::vector<PlanPart>& parts, const PlanCalendar& calendar,
                                   const EventNames& names, long firstDay, long endDay);

/// Keeps the halves of the plan made of `parts` in `calendar`, emptied first: each part's up
/// to where the next takes over, and each change's day and minute. How the whole went: the
/// last part's ending, and the halves, days and nights of all.
PlanSummary recordChain(const std::vector<PlanPart>& parts, PlanCalendar& calendar);

/// Keeps in `calendar`, which holds the parts before it and no more, the halves of the last of
/// `parts` (more than one), from the change that makes it, and lays the calendar out again.
/// How the whole went, as recordChain says it.
PlanSummary recordLastPart(const std::vector<PlanPart>& parts, PlanCalendar& calendar);

}  // namespace taper
