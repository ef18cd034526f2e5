// The calendar's texts for the page: its rows as JSON, when the first half is, the nights,
// how the plan ends, and where it stands now.
#include "calendar/calendar_text.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "arithmetic/number_format.h"
#include "engine/dialogue.h"
#include "text/decimal_text.h"

namespace taper {

namespace {

// Turns a recorded PlanCalendar and its PlanSummary into Russian sentences and JSON rows, reading
// both and changing neither. A row request goes through calendarRowJson to one of two row writers,
// which build their output by appending and pass text through appendJson for quoting. Rows exist
// only after PlanCalendar::finish(), so it has to run before a row is asked for. Days and weeks
// count from 0 inside and are printed from 1. Only calendarWithheldText looks at complete(); the
// other texts describe whatever halves the calendar kept.
constexpr std::array<std::u8string_view, kDaysPerWeek> kWeekdayShortNames = {
    u8"пн", u8"вт", u8"ср", u8"чт", u8"пт", u8"сб", u8"вс"};

// The start date's day number plus `day`: the date of calendar day `day` of the plan.
Date dateOf(const std::optional<Date>& start, long day) {
  // Reads `start` unchecked, so a caller without a start date must branch away first. `day` may be
  // negative: the Monday of the first week can lie before the plan's start.
  return civilFromDays(daysFromCivil(*start) + day);
}

// "С 28 декабря, 08:00 — снижение на 0.125 табл. за неделю": a change of pace on its day.
std::u8string changeText(const std::optional<Date>& start, const PlanCalendar::Change& change) {
  // Without a date the day is counted from 1, so change.day 2 reads as day 3.
  const std::u8string when =
      (start ? dayAndMonth(dateOf(start, change.day)) : decimalText(change.day + 1) + u8"-го дня") +
      u8", " + clockText(change.minute);
  // A negative insteadOf marks an ordinary change of pace. A half taken at another time returns
  // from here, so its text leaves out the reduction.
  if (change.insteadOf >= 0) {
    // Within 12 hours of its own time: that day, the day before or the next.
    const long long ownDay = change.insteadOf / 1440;
    // Both sides are whole days of the plan. With change.day 5 and insteadOf 7190, ownDay is 4, so
    // the text says the day before, and 7190 % 1440 = 1430 gives 23:50.
    const std::u8string_view which = ownDay < change.day   ? u8" накануне"
                                     : ownDay > change.day ? u8" следующего дня"
                                                           : u8"";
    return u8"Половинка принята в " + clockText(change.minute) + u8" вместо " +
           clockText(static_cast<unsigned>(change.insteadOf % 1440)) + std::u8string(which);
  }
  if (change.reduction == 0) return u8"С " + when + u8" — доза не меняется";
  // A rise is kept as a negative reduction; it is negated because weeklyAmountText expects an
  // amount above zero.
  if (change.reduction < 0)
    return u8"С " + when + u8" — повышение " + weeklyAmountText(-change.reduction);
  return u8"С " + when + u8" — снижение " + weeklyAmountText(change.reduction);
}

std::string weekRowJson(const PlanCalendar& calendar, unsigned week,
                        const std::optional<Date>& start) {
  // Signed on purpose: for a plan that starts on a Wednesday (2), week 0 begins at day -2, and
  // unsigned arithmetic would wrap there.
  const long monday = static_cast<long>(week) * kDaysPerWeek - calendar.startWeekday();
  std::u8string heading = u8"Неделя " + decimalText(week + 1);
  if (start) heading += u8" · " + spanText(dateOf(start, monday), dateOf(start, monday + 6));

  std::string out = "{";
  appendField(out, "heading", heading);
  out += ",\"week\":" + std::to_string(week + 1) + ",\"empty\":false,\"days\":[";
  long long weekHalves = 0;
  // Stays unset until the first day of the week with a half, then keeps that half's dose whatever
  // later days hold.
  std::optional<double> firstDose;
  for (int weekday = 0; weekday < kDaysPerWeek; ++weekday) {
    const long day = monday + weekday;
    // Guards the cast to unsigned further down: days before the start or after the last day never
    // reach halvesOn, and keep an empty range that yields empty arrays.
    const bool inPlan = day >= 0 && day <= static_cast<long>(calendar.lastDay());
    if (weekday > 0) out += ',';
    out += '{';
    appendField(out, "name", kWeekdayShortNames[weekday]);
    if (start) {
      const Date date = dateOf(start, day);
      out += ',';
      appendField(out, "date", isoDate(date));
      out += ',';
      // The month is named only where it begins, so a week may read 30, 31, then the 1st with its
      // month, then 2.
      appendField(out, "label", date.day == 1 ? dayAndMonth(date) : decimalText(date.day));
    }
    out += inPlan ? ",\"in\":true" : ",\"in\":false";
    std::uint32_t first = 0, end = 0;
    if (inPlan) std::tie(first, end) = calendar.halvesOn(static_cast<unsigned>(day));
    const std::uint32_t halves = end - first;
    out += ",\"times\":[";
    for (std::uint32_t half = first; half < end; ++half) {
      if (half > first) out += ',';
      appendJson(out, clockText(calendar.minutes()[half]));
    }
    // Which of them fall at night, when a person asleep may miss them.
    out += "],\"night\":[";
    // Runs over the same range as the times, so entry n here belongs to time n there.
    for (std::uint32_t half = first; half < end; ++half) {
      if (half > first) out += ',';
      out += isNight(calendar.minutes()[half]) ? "true" : "false";
    }
    if (halves > 0 && !firstDose) firstDose = calendar.doses()[first];
    out += "],\"halves\":" + std::to_string(halves) + ",";
    // A day outside the plan gets an empty count, which keeps it distinct from a plan day without
    // halves.
    appendField(out, "count", !inPlan ? u8"" : halves == 0 ? u8"нет приёмов" : halvesText(halves));
    // Where the pace changes: said on its day, from its minute; a day without one has none.
    std::string changes;
    // Several changes on one day share one array in the order they were recorded; the first one
    // found opens it, and it is closed only if something was added.
    for (const PlanCalendar::Change& change : calendar.changes()) {
      if (!inPlan || static_cast<long>(change.day) != day) continue;
      changes += changes.empty() ? ",\"changes\":[" : ",";
      appendJson(changes, changeText(start, change));
    }
    if (!changes.empty()) out += changes + "]";
    out += '}';
    weekHalves += halves;
  }
  out += "],\"halves\":" + std::to_string(weekHalves) + ",";
  appendField(out, "total", u8"за неделю " + halvesText(weekHalves));
  out += ',';
  std::u8string dose;
  // The field is written even when no dose was found, with an empty string as its value.
  if (firstDose)
    dose = u8"суточная доза на первом приёме недели: " + doseText(*firstDose) + u8" табл.";
  appendField(out, "dose", dose);
  out += '}';
  return out;
}

std::string emptyRowJson(const PlanCalendar& calendar, const PlanCalendar::Row& row,
                         const std::optional<Date>& start) {
  std::u8string heading = u8"Неделя " + decimalText(row.firstWeek + 1);
  if (row.lastWeek > row.firstWeek) {
    heading =
        u8"Недели " + decimalText(row.firstWeek + 1) + u8" – " + decimalText(row.lastWeek + 1);
  }
  std::u8string text = u8"нет приёмов";
  if (start) {
    // The plan's own days only: from its start, to its last day.
    const long first =
        std::max(0L, static_cast<long>(row.firstWeek) * kDaysPerWeek - calendar.startWeekday());
    // The day before the next week's Monday, held to the plan's end. With startWeekday 2 and
    // lastWeek 3 it is 4 * 7 - 2 - 1 = 25, the Sunday of that week, since day 26 already falls in
    // week 4.
    const long last =
        std::min(static_cast<long>(calendar.lastDay()),
                 static_cast<long>(row.lastWeek + 1) * kDaysPerWeek - calendar.startWeekday() - 1);
    const Date from = dateOf(start, first);
    const Date to = dateOf(start, last);
    // Clamping to the plan's own days can leave a single day, which is then given as one date
    // instead of a range.
    text += u8" " + (first == last ? dateText(from) : fromToText(from, to));
  }
  std::string out = "{";
  appendField(out, "heading", heading);
  // Both ends count, so weeks 3 to 5 give 3.
  out += ",\"week\":" + std::to_string(row.firstWeek + 1) +
         ",\"empty\":true,\"weeks\":" + std::to_string(row.lastWeek - row.firstWeek + 1) + ",";
  appendField(out, "text", text);
  out += '}';
  return out;
}

// A plan with a date goes on by a change of pace from its last half: made longer from its
// first day, a changed one would lose its changes.
constexpr std::u8string_view kGoOnByAChange =
    u8"Чтобы продлить план, нажмите «Продолжить» в разделе «Сейчас»: план продолжится с этой "
    u8"последней половинки, с прежним или новым темпом.";

}  // namespace

// Takes a minute of the day, 0 to 1439; a minute of the plan's clock has to be reduced modulo 1440
// first. The digits are written around the fixed colon: 485 gives 8 and 5, so "08:05". The
// terminating null is left out of the result.
std::u8string clockText(unsigned minute) {
  char time[] = "00:00";
  writeTwoDigits(time, static_cast<int>(minute / 60));
  writeTwoDigits(time + 3, static_cast<int>(minute % 60));
  return std::u8string(time, time + 5);
}

void appendJson(std::string& out, std::u8string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char8_t c : text) {
    if (c < 0x20) {
      // A line break or another control character, as a text typed into a link may hold.
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      continue;
    }
    if (c == u8'"' || c == u8'\\') out += '\\';
    out += static_cast<char>(c);
  }
  out += '"';
}

// The name is not escaped, so it must hold no quotes, backslashes or control characters. No comma
// is written either; the caller places those between fields.
void appendField(std::string& out, std::string_view name, std::u8string_view text) {
  out += '"';
  out += name;
  out += "\":";
  appendJson(out, text);
}

void JsonObject::name(std::string_view name) {
  // The text starts as a lone "{", so a size of 1 means no field has been written yet. Each field
  // method has to come through here for the commas to stay right.
  if (out_.size() > 1) out_ += ',';
  out_ += '"';
  out_ += name;
  out_ += "\":";
}

JsonObject& JsonObject::text(std::string_view name, std::u8string_view value) {
  // The parameter hides the method of the same name, hence the explicit `this`.
  this->name(name);
  appendJson(out_, value);
  return *this;
}

JsonObject& JsonObject::number(std::string_view name, long long value) {
  this->name(name);
  out_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::boolean(std::string_view name, bool value) {
  this->name(name);
  out_ += value ? "true" : "false";
  return *this;
}

// The value is copied unchecked: malformed JSON here makes the whole object malformed.
JsonObject& JsonObject::raw(std::string_view name, std::string_view json) {
  this->name(name);
  out_ += json;
  return *this;
}

// Returns a closed copy and leaves out_ open, so calling it twice does not add a second brace.
std::string JsonObject::done() const { return out_ + "}"; }

std::u8string momentText(const std::optional<Date>& startDate, unsigned day, unsigned minute) {
  const std::u8string clock = clockText(minute);
  if (!startDate) return u8"на " + decimalText(day + 1) + u8"-й день в " + clock;
  return dateText(dateOf(startDate, day)) + u8" в " + clock;
}

std::u8string nextHalfWhen(Date date, long days, unsigned minute) {
  const std::u8string clock = clockText(minute);
  // Separates the two sides of midnight: 02:05 is minute 125 and takes this branch, while 23:15 is
  // minute 1395 and goes on to the plain wording with a note that it is night.
  if (isNight(minute) && minute < 12 * 60) {
    if (days == 0) return u8"этой ночью в " + clock;
    return u8"в ночь на " + (days == 1 ? std::u8string(u8"завтра") : dateText(date)) + u8", в " +
           clock;
  }
  const std::u8string night = isNight(minute) ? u8" (ночью)" : u8"";
  if (days == 0) return u8"сегодня в " + clock + night;
  if (days == 1) return u8"завтра в " + clock + night;
  return dateText(date) + u8" в " + clock + night;
}

std::u8string doseText(double dose) {
  char digits[kMaxNumberLength + 1];
  // The choice depends on the dose before it is written: 0.0999 gets three places, 0.1 gets two.
  const char* end = dose < 0.1 ? writeFixed<3>(digits, dose) : writeFixed<2>(digits, dose);
  return std::u8string(static_cast<const char*>(digits), end);
}

std::u8string weeklyAmountText(double amount) {
  const std::u8string exact = realText(amount);
  const std::size_t point = exact.find(u8'.');
  // As typed: "0.125", "0.03125"; more digits come of working it out, and are no help to read.
  if (point == std::u8string::npos || exact.size() - point - 1 <= 5) {
    return u8"на " + exact + u8" табл. за неделю";
  }
  char digits[kMaxNumberLength + 1];
  // Three places would show an amount such as 0.000412 as nothing but zeros, so small amounts get
  // six.
  const char* end = amount >= 0.01 ? writeFixed<3>(digits, amount) : writeFixed<6>(digits, amount);
  std::u8string rounded(static_cast<const char*>(digits), end);
  while (rounded.ends_with(u8'0')) rounded.pop_back();
  // Comes after the zeros are gone: the point stops that loop, so "10.000" becomes "10." and then
  // "10", keeping the zero of the whole number.
  if (rounded.ends_with(u8'.')) rounded.pop_back();
  return u8"примерно на " + rounded + u8" табл. за неделю";
}

std::u8string calendarFirstText(const PlanCalendar& calendar,
                                const std::optional<Date>& startDate) {
  if (calendar.minutes().empty()) return {};
  return u8"Первая половинка — " +
         momentText(startDate, calendar.dayOfHalf(0), calendar.minutes().front()) + u8".";
}

std::u8string calendarEndText(const PlanCalendar& calendar, const PlanSummary& summary,
                              const std::optional<Date>& startDate, long long nowClock) {
  // Without this, size() - 1 would wrap around and back() would read an empty vector.
  if (calendar.minutes().empty()) return {};
  const auto last = static_cast<std::uint32_t>(calendar.minutes().size() - 1);
  const std::u8string lastHalf =
      momentText(startDate, calendar.dayOfHalf(last), calendar.minutes().back());
  if (summary.end == ScheduleEnd::kDoseUsedUp) {
    // Said as what is to come until it has come: a past tense would read as done already.
    const long long lastClock = calendar.dayOfHalf(last) * 1440LL + calendar.minutes().back();
    // Strictly earlier, so a half due at this very minute still counts as to come. The default
    // nowClock, LLONG_MIN, therefore always gives the future wording.
    if (lastClock < nowClock) {
      return u8"Доза дошла до нуля: последняя половинка была " + lastHalf + u8".";
    }
    return u8"Доза дойдёт до нуля: последняя половинка — " + lastHalf + u8".";
  }
  if (summary.end == ScheduleEnd::kDaysUsedUp) {
    return u8"Дальше план не рассчитан: заданные дни закончились, а доза до нуля не дошла. "
           u8"Последняя половинка плана — " +
           lastHalf + u8", суточная доза к тому времени — " + doseText(calendar.doses().back()) +
           u8" табл. " +
           (startDate ? std::u8string(kGoOnByAChange)
                      : std::u8string(u8"Чтобы продолжить, составьте план на большее число дней."));
  }
  // Reached for an end that is neither a used-up dose nor used-up days.
  return u8"Дальше план не рассчитан: он обрезан. Последняя половинка плана — " + lastHalf + u8".";
}

std::u8string calendarNightText(const PlanCalendar& calendar,
                                const std::optional<Date>& startDate) {
  const auto& minutes = calendar.minutes();
  if (minutes.empty()) return {};
  // The hours are spelled out in the sentences below but decided by isNight, so a change to one
  // needs the same change to the other.
  const auto firstNight = std::find_if(minutes.begin(), minutes.end(), isNight);
  if (firstNight == minutes.end()) return u8"Ночью, с 23:00 до 07:00, половинок нет.";
  // Counting can start at the first night half, since none comes before it.
  const auto nights = std::count_if(firstNight, minutes.end(), isNight);
  const auto half = static_cast<std::uint32_t>(firstNight - minutes.begin());
  return u8"Ночью, с 23:00 до 07:00, — " + halvesText(nights) + u8" из " +
         decimalText(static_cast<long long>(minutes.size())) + u8"; первая из них — " +
         momentText(startDate, calendar.dayOfHalf(half), *firstNight) + u8".";
}

std::u8string calendarNowText(const PlanCalendar& calendar, const PlanSummary& summary,
                              Date startDate, Date today, unsigned minute) {
  const auto& minutes = calendar.minutes();
  if (minutes.empty()) return {};
  // Whole calendar days, negative when today is before the start. The clock asked for is then
  // below zero unless the minute makes up for it, and the search lands on the plan's first half.
  const long day = daysFromCivil(today) - daysFromCivil(startDate);
  // A half at exactly this minute still counts as the next one. Three days in at 16:00 the clock
  // is 3 * 1440 + 960 = 5280.
  const std::uint32_t next = calendar.halfFrom(day * 1440LL + minute);
  // halfFrom answers with the number of halves when none is left, so this test must come before
  // `next` is used as an index.
  if (next == minutes.size()) {
    const auto last = static_cast<std::uint32_t>(minutes.size() - 1);
    const std::u8string lastHalf = momentText(startDate, calendar.dayOfHalf(last), minutes.back());
    // A plan that stopped short of zero is said to have stopped, first: the dose goes on.
    if (summary.end == ScheduleEnd::kDaysUsedUp) {
      return u8"План закончился, а доза до нуля не дошла: последняя половинка была " + lastHalf +
             u8", суточная доза к тому времени — " + doseText(calendar.doses().back()) +
             u8" табл. " + std::u8string(kGoOnByAChange);
    }
    if (summary.end != ScheduleEnd::kDoseUsedUp) {
      return u8"План сокращён из-за технического ограничения, и доза до нуля не дошла: последняя "
             u8"половинка была " +
             lastHalf + u8", суточная доза к тому времени — " + doseText(calendar.doses().back()) +
             u8" табл.";
    }
    return u8"Все половинки плана уже прошли: последняя была " + lastHalf + u8".";
  }
  const unsigned nextDay = calendar.dayOfHalf(next);
  const std::u8string when =
      nextHalfWhen(dateOf(startDate, nextDay), static_cast<long>(nextDay) - day, minutes[next]);
  // Index 0 means no half has come due yet, so the text does not say the plan has begun.
  if (next == 0) return u8"Следующая половинка — " + when + u8".";
  return u8"План уже начался; следующая половинка — " + when + u8".";
}

std::string calendarRowJson(const PlanCalendar& calendar, std::size_t row,
                            const std::optional<Date>& startDate) {
  assert(row < calendar.rows().size());
  const PlanCalendar::Row& which = calendar.rows()[row];
  // An empty row may span several weeks and is passed whole; a week with a half needs only its
  // number, as its firstWeek and lastWeek are equal.
  return which.empty ? emptyRowJson(calendar, which, startDate)
                     : weekRowJson(calendar, which.firstWeek, startDate);
}

std::u8string calendarWithheldText(const PlanCalendar& calendar, std::size_t parts) {
  // An empty text tells the caller that the calendar can be shown.
  if (calendar.complete()) return {};
  return u8"Календарь не показан: в этом плане больше половинок, чем помещается на странице "
         u8"(предел — " +
         groupedText(static_cast<long long>(calendar.keeps())) +
         u8"). Поэтому нет и раздела «Сейчас», кнопок печати и напоминаний; весь план — в " +
         (parts > 1 ? u8"файлах table.txt, по одному на каждую часть плана."
                    : u8"файле table.txt.");
}

}  // namespace taper
