// A plan whose pace changes on the way, as a doctor changes it: its first part made from the
// answers, each later part a plan by the same rules from the first half at or after the
// moment of a change, at the dose the plan holds there, with the new reduction and days.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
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
  /// The change of pace that made it, in the order they were made (1, 2, ...; 0 for the first
  /// part): the periods of a cut by a share of the dose share theirs, and parts a later change
  /// moved keep theirs.
  std::uint32_t change = 0;
  /// A half taken at another time: that half's own clock, on the first part's clock (this
  /// part's first half is the half itself, at the minute it was taken); -1 for none.
  long long takenFor = -1;
  /// The weeks it was asked for, where it was (its days then count its calendar days); 0 else.
  int weeks = 0;
  /// The first part of a cut by a share of the dose: its rule as read (percent, weeks, floor).
  double sharePercent = 0;
  int shareWeeks = 0;
  double shareFloor = 0;
  /// Where the plan had more parts after the one this part takes over from (the later periods
  /// of a cut by a share of the dose), those parts as they were, and where the part taken
  /// over from then ended: what this change took out of the plan.
  std::vector<PlanPart> replaced = {};
  long long replacedEnd = LLONG_MAX;
};

/// A change of pace as typed, each answer by its name (the address's, without its number): a
/// reduction of `cut` tablets a week for `days` days with a half or for `weeks` weeks; or a cut
/// by `pct` % of the daily dose every `every` weeks down to `floor` tablets a day, then to zero.
struct ChangeAsked {
  std::string cut, days, weeks;
  std::string pct, every, floor;
  /// Or a half (at the change's moment) taken at `taken`: its clock, on the first part's.
  std::string half, taken;
  long long takenClock = -1;
  /// A cut by a share of the dose.
  bool byShare() const { return !pct.empty() || !every.empty() || !floor.empty(); }
  /// A half taken at another time.
  bool byTaken() const { return !half.empty() || !taken.empty(); }
};

/// The most minutes a half may be taken before or after its own time.
inline constexpr long long kMostMinutesMoved = 12 * 60;

/// Whether part `index` of `parts` is a later period of the change that made the one before.
inline bool continuesChange(const std::vector<PlanPart>& parts, std::size_t index) {
  return index > 0 && parts[index].change == parts[index - 1].change;
}

/// Where part `part` takes over (its first half), on the clock of the first part's start day.
long long takeoverClock(const PlanPart& part);

/// Where the calendar of the plan changes for part `part` (after the first): its first half, or
/// the half it moved where that came first.
long long changeClock(const PlanPart& part);

/// The limits of a cut by a share of the dose, and of a change held for weeks.
inline constexpr int kLeastSharePercent = 1, kMostSharePercent = 50;
inline constexpr int kMostShareWeeks = 12;
inline constexpr int kMostChangeWeeks = 52;
/// The most periods a cut by a share of the dose makes before its floor.
inline constexpr int kMostSharePeriods = 1000;

/// The most halves gone through to find the half a change takes over at.
inline constexpr std::int64_t kMostHalvesToAChange = 8'000'000;

/// Why a change of pace cannot be: the answer it is about ("снижение", "дни"; empty where it is
/// about the moment) and the reason, as that answer's refusal says it or as a clause.
struct ChangeRefusal {
  std::u8string_view answer;
  std::u8string text;
};

/// Adds to `parts` (the first part at least) the parts of change `asked` from the first half at
/// minute `minute` of day `day` (from the first part's start day) or later: one part, or one for
/// each period of a cut by a share of the dose. The moment must be after the first half of the
/// last change (of the plan); the part in force then is cut there, the parts after it taken
/// out. Where that part ended by its days before the moment, the change takes over at its last
/// half. A half taken at another time (the half at that very minute) makes a part from the
/// minute it was taken, at its dose and the pace in force, and moves every part after it by
/// as many minutes, their doses the same. Why it cannot, where it cannot: no such half, or an
/// answer refused.
std::optional<ChangeRefusal> addChange(std::vector<PlanPart>& parts, long day, unsigned minute,
                                       const ChangeAsked& asked);

/// The half a change at minute `minute` of day `day` takes over at, as addChange finds it:
/// its part's index in `parts`, its clock (from the first part's start day), the dose there,
/// and whether that part had ended by its days before the moment (the half is then its last);
/// or why there is none.
struct Takeover {
  std::size_t part = 0;
  long long clock = 0;
  double dose = 0;
  bool afterEnd = false;
};
std::optional<ChangeRefusal> findTakeover(const std::vector<PlanPart>& parts, long day,
                                          unsigned minute, Takeover& found);

/// The index of the first part of the last change of `parts` (0 for a plan never changed).
std::size_t lastChangeStart(const std::vector<PlanPart>& parts);

/// The parts as they were before the last change of `parts`: the part it cut as it ended then,
/// and the parts it took out back in place.
std::vector<PlanPart> withoutLastChange(const std::vector<PlanPart>& parts);

/// The names of the events of the plan made of `parts`, whose calendar is `calendar`: the first
/// part's halves named `keys[0]`, each later part's by its own key after those before it's.
EventNames chainEventNames(const std::vector<PlanPart>& parts, const PlanCalendar& calendar,
                           const std::vector<std::string>& keys);

/// The events that the changes of `parts` moved, on days [firstDay, endDay) of the plan: the
/// halves each part before a change would have had from where the change takes over, and those
/// of the parts it took out, each with the name it had in the plan as it stood before that
/// change (a part's own key by `keyOf`).
std::vector<MovedHalf> movedHalves(const std::vector<PlanPart>& parts, const PlanCalendar& calendar,
                                   const EventNames& names, long firstDay, long endDay,
                                   const std::function<std::string(const PlanPart&)>& keyOf);

/// Keeps the halves of the plan made of `parts` in `calendar`, emptied first: each part's up
/// to where the next takes over, and each change's day and minute. How the whole went: the
/// last part's ending, and the halves, days and nights of all.
PlanSummary recordChain(const std::vector<PlanPart>& parts, PlanCalendar& calendar);

/// Keeps in `calendar`, which holds the parts before part `first` (1 or more) and no more, the
/// halves of the parts from `first` on, each from the change that makes it, and lays the
/// calendar out again. How the whole went, as recordChain says it.
PlanSummary recordPartsFrom(const std::vector<PlanPart>& parts, std::size_t first,
                            PlanCalendar& calendar);

}  // namespace taper
