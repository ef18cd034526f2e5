// The plan as a calendar: each half's minute and dose and each day's and week's close, kept
// while the plan is written, laid out by calendar week, with dates where the plan has a
// start date.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/dates.h"
#include "engine/inputs.h"
#include "engine/schedule.h"

namespace taper {

/// What a plan held, day by day, as the schedule told it while writing the plan.
class PlanCalendar {
 public:
  /// A calendar day of the plan: the start day, and each day a half fell on after it.
  struct Day {
    unsigned day;             ///< from the start day, which is 0
    std::uint32_t firstHalf;  ///< the index of its first half
  };
  /// One line of the calendar: a week with a half, or a run of weeks without one.
  struct Row {
    unsigned firstWeek;  ///< weeks from the start's (Monday to Sunday), which is 0
    unsigned lastWeek;   ///< the same as firstWeek for a week with a half
    bool empty;
  };

  /// Keeps at most `maxHalves` halves; a longer plan leaves the calendar incomplete.
  explicit PlanCalendar(std::size_t maxHalves = UINT32_MAX)
      : maxHalves_(std::min<std::size_t>(maxHalves, UINT32_MAX)) {}

  /// Empties it for a plan that starts on `startWeekday`.
  void start(Weekday startWeekday);
  /// Makes room for about `halves` halves, up to what it keeps.
  void reserve(double halves);
  /// Lays out the rows, once the plan is written.
  void finish();
  /// Takes away the halves at minute `clock` of the plan's clock or later, the days after that
  /// minute's and the changes from it on, for another part to go on from there; its rows are
  /// laid out again by finish(). A calendar that is not complete is left as it is: false.
  bool cutFrom(long long clock);

  // What the schedule tells, in order: each half, each day begun after the first. Its closes
  // follow from these.
  void addHalf(unsigned minuteOfDay, double dose) {
    if (minutes_.size() < maxHalves_) [[likely]] {
      minutes_.push_back(static_cast<std::uint16_t>(minuteOfDay));
      doses_.push_back(dose);
    } else {
      overflowed_ = true;
    }
  }
  void beginDay(unsigned day) {
    // A plan that changes pace may go on in a day its earlier part began.
    if (days_.back().day != day)
      days_.push_back({day, static_cast<std::uint32_t>(minutes_.size())});
  }
  /// A change of pace: from minute `minute` of calendar day `day`, a new weekly reduction.
  struct Change {
    unsigned day;
    unsigned minute;
    double reduction;
    /// A half taken at another time: its own clock (minutes from the start day's midnight).
    long long insteadOf = -1;
  };
  void markChange(Change change) { changes_.push_back(change); }
  const std::vector<Change>& changes() const { return changes_; }

  /// False when the plan had more halves than it keeps: then it offers nothing.
  bool complete() const { return !overflowed_; }
  /// The most halves it keeps.
  std::size_t keeps() const { return maxHalves_; }
  Weekday startWeekday() const { return startWeekday_; }
  const std::vector<Day>& days() const { return days_; }
  const std::vector<std::uint16_t>& minutes() const { return minutes_; }
  const std::vector<double>& doses() const { return doses_; }
  const std::vector<Row>& rows() const { return rows_; }

  /// The last calendar day of the plan: that of its last half or its last close.
  unsigned lastDay() const { return days_.back().day; }
  unsigned weekOf(unsigned day) const {
    return (day + static_cast<unsigned>(startWeekday_)) / kDaysPerWeek;
  }
  /// The row that holds calendar day `day`; nothing past the plan's last day.
  std::optional<std::size_t> rowOf(unsigned day) const;
  /// The index of the first half on calendar day `day` or later (all of them, past the last).
  std::uint32_t halvesFrom(unsigned day) const;
  /// The halves of calendar day `day`: the indexes [first, second).
  std::pair<std::uint32_t, std::uint32_t> halvesOn(unsigned day) const;
  /// The calendar day of half `half`.
  unsigned dayOfHalf(std::uint32_t half) const;
  /// The index of the first half at minute `clock` of the plan's clock (from midnight of the
  /// start day) or later; all of them, past the last.
  std::uint32_t halfFrom(long long clock) const;

 private:
  std::size_t maxHalves_;
  bool overflowed_ = false;
  Weekday startWeekday_ = 0;
  std::vector<Day> days_{{0, 0}};
  std::vector<std::uint16_t> minutes_;  // each half's minute of its day
  std::vector<double> doses_;           // each half's dose
  std::vector<Row> rows_;
  std::vector<Change> changes_;
};

/// Writes the plan of `inputs` to `report` as runSchedule does, and keeps its events in
/// `calendar`, emptied first and laid out once the plan is written.
PlanSummary recordPlan(const TaperInputs& inputs, Report& report, PlanCalendar& calendar);

}  // namespace taper
