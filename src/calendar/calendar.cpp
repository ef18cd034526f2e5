// The calendar of a plan: its events kept as the schedule writes the plan, and laid out by
// calendar week.
#include "calendar/calendar.h"

#include <algorithm>
#include <cassert>

#include "engine/schedule_loop.h"

namespace taper {
namespace {

// Writes the plan's lines to a report and keeps their events in a calendar.
class CalendarRecorder {
 public:
  CalendarRecorder(Report& report, PlanCalendar& calendar) : report_(report), calendar_(calendar) {}

  void writeRateBlock(double weeklyReduction) { report_.writeRateBlock(weeklyReduction); }
  void writeHalf(unsigned minuteOfDay, double dose) {
    report_.writeHalf(minuteOfDay, dose);
    calendar_.addHalf(minuteOfDay, dose);
  }
  void writeDayClose(Weekday weekday, int dayHalves) { report_.writeDayClose(weekday, dayHalves); }
  void writeWeekClose(int weekHalves) { report_.writeWeekClose(weekHalves); }
  void turnedToDay(unsigned day) { calendar_.beginDay(day); }
  bool failed() const { return report_.failed(); }

 private:
  Report& report_;
  PlanCalendar& calendar_;
};

}  // namespace

PlanSummary recordPlan(const TaperInputs& inputs, Report& report, PlanCalendar& calendar) {
  calendar.start(inputs.startWeekday);
  // Room for the halves of a dose that does not grow: at most 2 · dose a day, for the days
  // asked or until the dose has run out. A long plan's halves are then stored once, not
  // copied each time their arrays fill up.
  if (inputs.weeklyReduction >= 0 && inputs.startDose > 0) {
    double days = std::max(inputs.dayBudget, 1);
    if (inputs.weeklyReduction > 0) {
      days = std::min(days, kDaysPerWeek * inputs.startDose / inputs.weeklyReduction + 2);
    }
    calendar.reserve(2 * inputs.startDose * days + 2);
  }
  CalendarRecorder recorder(report, calendar);
  const PlanSummary summary = schedule_loop::runPlan(inputs, recorder);
  calendar.finish();
  return summary;
}

void PlanCalendar::start(Weekday startWeekday) {
  assert(isWeekday(startWeekday));
  startWeekday_ = startWeekday;
  overflowed_ = false;
  days_.assign(1, {0, 0});
  minutes_.clear();
  doses_.clear();
  rows_.clear();
  changes_.clear();
}

void PlanCalendar::reserve(double halves) {
  const auto count = static_cast<std::size_t>(std::min(halves, static_cast<double>(maxHalves_)));
  minutes_.reserve(count);
  doses_.reserve(count);
}

void PlanCalendar::finish() {
  rows_.clear();
  if (overflowed_) {
    // Nothing half kept: the memory goes back at once.
    days_.assign(1, {0, 0});
    std::vector<std::uint16_t>().swap(minutes_);
    std::vector<double>().swap(doses_);
    return;
  }
  const unsigned lastWeek = weekOf(lastDay());
  std::vector<bool> weekHasAHalf(lastWeek + 1, false);
  for (std::size_t i = 0; i < days_.size(); ++i) {
    const std::size_t end = i + 1 < days_.size() ? days_[i + 1].firstHalf : minutes_.size();
    if (end > days_[i].firstHalf) weekHasAHalf[weekOf(days_[i].day)] = true;
  }
  for (unsigned week = 0; week <= lastWeek; ++week) {
    const bool empty = !weekHasAHalf[week];
    if (empty && !rows_.empty() && rows_.back().empty) {
      rows_.back().lastWeek = week;
    } else {
      rows_.push_back({week, week, empty});
    }
  }
}

std::optional<std::size_t> PlanCalendar::rowOf(unsigned day) const {
  if (day > lastDay()) return std::nullopt;
  const unsigned week = weekOf(day);
  const auto found =
      std::upper_bound(rows_.begin(), rows_.end(), week,
                       [](unsigned wanted, const Row& row) { return wanted < row.firstWeek; });
  if (found == rows_.begin()) return std::nullopt;
  return static_cast<std::size_t>(found - rows_.begin() - 1);
}

bool PlanCalendar::cutFrom(long long clock) {
  if (overflowed_ || clock < 0) return false;
  const std::uint32_t cut = halfFrom(clock);
  minutes_.resize(cut);
  doses_.resize(cut);
  const auto day = static_cast<unsigned>(clock / schedule_loop::kMinutesPerDay);
  while (days_.size() > 1 && days_.back().day > day) days_.pop_back();
  std::erase_if(changes_,
                [&](const Change& change) { return change.day * 1440LL + change.minute >= clock; });
  rows_.clear();
  return true;
}

std::uint32_t PlanCalendar::halvesFrom(unsigned day) const {
  const auto found =
      std::lower_bound(days_.begin(), days_.end(), day,
                       [](const Day& held, unsigned wanted) { return held.day < wanted; });
  return found == days_.end() ? static_cast<std::uint32_t>(minutes_.size()) : found->firstHalf;
}

std::pair<std::uint32_t, std::uint32_t> PlanCalendar::halvesOn(unsigned day) const {
  return {halvesFrom(day), halvesFrom(day + 1)};
}

std::uint32_t PlanCalendar::halfFrom(long long clock) const {
  if (clock <= 0) return 0;
  const long long day = clock / schedule_loop::kMinutesPerDay;
  if (day > static_cast<long long>(lastDay())) return static_cast<std::uint32_t>(minutes_.size());
  auto [first, end] = halvesOn(static_cast<unsigned>(day));
  while (first < end && minutes_[first] < clock % schedule_loop::kMinutesPerDay) ++first;
  return first;
}

unsigned PlanCalendar::dayOfHalf(std::uint32_t half) const {
  const auto found =
      std::upper_bound(days_.begin(), days_.end(), half,
                       [](std::uint32_t wanted, const Day& day) { return wanted < day.firstHalf; });
  // Several days may start at the same half where the ones before it hold none.
  return std::prev(found)->day;
}

}  // namespace taper
