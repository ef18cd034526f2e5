// The plan the page keeps: made, changed, and found by the half and the minute.
#include "calendar/plan.h"

#include <algorithm>
#include <cassert>

namespace taper {

void Plan::clear() {
  parts_.clear();
  startDate_.reset();
  calendar_.start(0);
  summary_ = {};
  laidOut_ = 0;
}

bool Plan::make(const TaperInputs& inputs, const std::optional<Date>& start, Report& report) {
  clear();
  summary_ = recordPlan(inputs, report, calendar_);
  if (report.failed()) {
    clear();
    return false;
  }
  // Only a date on the weekday answered dates the plan.
  if (start && weekdayOf(*start) == inputs.startWeekday) startDate_ = start;
  parts_.assign(1, {inputs});
  laidOut_ = 1;
  return true;
}

std::optional<ChangeRefusal> Plan::addChange(long day, unsigned minute, const ChangeAsked& asked) {
  assert(made());
  const bool whole = laidOut_ == parts_.size();
  if (auto refusal = taper::addChange(parts_, day, minute, asked)) return refusal;
  // The calendar as it is, up to the half the change takes over at, then its parts alone.
  const std::size_t first = lastChangeStart(parts_);
  const long long from = changeClock(parts_[first]);
  laidOut_ = 0;
  if (whole && calendar_.cutFrom(from)) {
    summary_ = recordPartsFrom(parts_, first, calendar_);
    laidOut_ = parts_.size();
  }
  return std::nullopt;
}

std::size_t Plan::changes() const {
  return parts_.empty() ? 0 : parts_[lastChangeStart(parts_)].change;
}

void Plan::layOut() {
  // A calendar too long to keep is laid out whole each time: it holds no halves to go on from.
  if (changed() && laidOut_ != parts_.size()) {
    summary_ = recordChain(parts_, calendar_);
    laidOut_ = parts_.size();
  }
}

long long Plan::clockOf(Date day, unsigned minute) const {
  assert(startDate_);
  return (daysFromCivil(day) - daysFromCivil(*startDate_)) * 1440LL + minute;
}

Date Plan::dateOf(long day) const {
  assert(startDate_);
  return civilFromDays(daysFromCivil(*startDate_) + day);
}

std::pair<std::uint32_t, std::uint32_t> Plan::halvesOf(std::size_t part) const {
  assert(part < parts_.size());
  const auto count = static_cast<std::uint32_t>(calendar_.minutes().size());
  // Each part after the first from the half it takes over at.
  const auto startOf = [&](std::size_t which) -> std::uint32_t {
    if (which == 0) return 0;
    if (which >= parts_.size()) return count;
    return calendar_.halfFrom(takeoverClock(parts_[which]));
  };
  return {startOf(part), startOf(part + 1)};
}

std::size_t Plan::partOfHalf(std::uint32_t half) const {
  std::size_t part = 0;
  while (part + 1 < parts_.size() && halvesOf(part + 1).first <= half) ++part;
  return part;
}

long long Plan::clockOfHalf(std::uint32_t half) const {
  return calendar_.dayOfHalf(half) * 1440LL + calendar_.minutes()[half];
}

}  // namespace taper
