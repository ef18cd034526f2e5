// The plan the page keeps and shows: its parts (the first from the answers, one more for each
// change of pace), its start date, its calendar and how it went. Every fact said of a plan
// is asked of this one object, so that none is ever of its first part alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/chain.h"
#include "calendar/dates.h"
#include "engine/report.h"

namespace taper {

class Plan {
 public:
  /// A plan whose calendar keeps at most `maxCalendarHalves` halves.
  explicit Plan(std::size_t maxCalendarHalves) : calendar_(maxCalendarHalves) {}

  /// No plan.
  void clear();
  /// The plan of `inputs`, dated from `start` where it has a date: its table.txt written to
  /// `report` as its calendar is kept. False, and no plan, where the report failed.
  bool make(const TaperInputs& inputs, const std::optional<Date>& start, Report& report);
  /// A change of pace from the first half at minute `minute` of calendar day `day` (from the
  /// start date) or later, as addChange takes it: the new parts are added from the half they
  /// take over at, the halves before it left as they are; the calendar is the whole chain's
  /// once layOut has run.
  std::optional<ChangeRefusal> addChange(long day, unsigned minute, const ChangeAsked& asked);
  /// Lays out the calendar of the whole chain, once its changes are added.
  void layOut();

  bool made() const { return !parts_.empty(); }
  bool changed() const { return parts_.size() > 1; }
  /// The changes of pace made: a cut by a share of the dose is one, whatever its parts.
  std::size_t changes() const;
  const std::vector<PlanPart>& parts() const { return parts_; }
  const std::optional<Date>& startDate() const { return startDate_; }
  const PlanCalendar& calendar() const { return calendar_; }
  const PlanSummary& summary() const { return summary_; }

  /// Minute `minute` of `day` on the plan's clock (from midnight of its start date); a plan
  /// with a date only.
  long long clockOf(Date day, unsigned minute) const;
  /// The date of calendar day `day` of the plan; a plan with a date only.
  Date dateOf(long day) const;
  /// The halves of part `part` in the calendar: [first, end).
  std::pair<std::uint32_t, std::uint32_t> halvesOf(std::size_t part) const;
  /// The part that half `half` belongs to (the last, past the last half).
  std::size_t partOfHalf(std::uint32_t half) const;
  /// The clock of half `half`.
  long long clockOfHalf(std::uint32_t half) const;
  /// The calendar day the plan's last change starts on (its first part's, for a cut by a share
  /// of the dose); 0 for a plan of one part.
  long lastChangeDay() const {
    return parts_.empty() ? 0 : parts_[lastChangeStart(parts_)].startDay;
  }
  /// The days the plan takes, from its start day to its last half's (the start day is 1);
  /// 0 without a half.
  unsigned days() const { return summary_.lastDayNumber; }

 private:
  std::vector<PlanPart> parts_;
  std::optional<Date> startDate_;
  PlanCalendar calendar_;
  PlanSummary summary_;
  std::size_t laidOut_ = 0;  // the parts the calendar holds, laid out
};

}  // namespace taper
