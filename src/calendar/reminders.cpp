// Reminders: the halves of a few weeks of the plan as iCalendar events with alarms.
#include "calendar/reminders.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "calendar/calendar_text.h"
#include "text/decimal_text.h"

namespace taper {

namespace {

// The plan's days that a file of reminders from `fromText` would hold: [first, end), and the
// halves in them that are not past: [firstHalf, endHalf).
struct DaySpan {
  long first;
  long end;
  std::uint32_t firstHalf;
  std::uint32_t endHalf;
};

std::optional<DaySpan> spanOf(const PlanCalendar& calendar, Date startDate,
                              std::string_view fromText, int weeks, long long pastBefore) {
  const std::optional<Date> from = parseDate(fromText);
  if (!from || weeks < 1 || weeks > kMaxReminderWeeks) return std::nullopt;
  const long first = daysFromCivil(*from) - daysFromCivil(startDate);
  const long lastDay = static_cast<long>(calendar.lastDay());
  if (first < 0 || first > lastDay) return std::nullopt;
  const long end = std::min(first + long{weeks} * kDaysPerWeek, lastDay + 1);
  const std::uint32_t endHalf = calendar.halvesFrom(static_cast<unsigned>(end));
  const std::uint32_t firstHalf = std::min(
      endHalf,
      std::max(calendar.halvesFrom(static_cast<unsigned>(first)), calendar.halfFrom(pastBefore)));
  return DaySpan{first, end, firstHalf, endHalf};
}

// The longest line a calendar file may hold, in bytes, without its line end.
constexpr std::size_t kLineBytes = 75;

void appendDigits(std::string& out, long value, int width) {
  const std::string digits = std::to_string(value);
  out.append(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0');
  out += digits;
}

// "20261214T080000": a floating local time, which the phone keeps on the clock of wherever
// the person is.
void appendLocalTime(std::string& out, Date date, unsigned minuteOfDay) {
  appendDigits(out, date.year, 4);
  appendDigits(out, date.month, 2);
  appendDigits(out, date.day, 2);
  out += 'T';
  appendDigits(out, minuteOfDay / 60, 2);
  appendDigits(out, minuteOfDay % 60, 2);
  out += "00";
}

std::string asBytes(std::u8string_view text) { return {text.begin(), text.end()}; }

}  // namespace

void appendContentLine(std::string& out, std::string_view line) {
  std::size_t room = kLineBytes;
  while (line.size() > room) {
    std::size_t cut = room;
    while ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // inside a character
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    room = kLineBytes - 1;  // the blank counts
  }
  out.append(line);
  out += "\r\n";
}

int reminderWeeks(std::string_view typed) {
  const auto first = typed.find_first_not_of(" \t");
  if (first == std::string_view::npos) return 0;
  typed = typed.substr(first, typed.find_last_not_of(" \t") + 1 - first);
  if (typed.size() > 2) return 0;
  int weeks = 0;
  for (const char c : typed) {
    if (c < '0' || c > '9') return 0;
    weeks = weeks * 10 + (c - '0');
  }
  return weeks;
}

std::u8string reminderWeeksQuestion() {
  return u8"На сколько недель (от 1 до " + decimalText(kMaxReminderWeeks) + u8")";
}

std::optional<RemindersRefusal> refuseReminders(const PlanCalendar& calendar, Date startDate,
                                                std::string_view fromText, int weeks,
                                                long long pastBefore) {
  if (weeks < 1 || weeks > kMaxReminderWeeks) {
    return RemindersRefusal{
        u8"Нужно число недель от 1 до " + decimalText(kMaxReminderWeeks) + u8".", true};
  }
  const std::optional<DaySpan> span = spanOf(calendar, startDate, fromText, weeks, pastBefore);
  if (!span) {
    const Date last = civilFromDays(daysFromCivil(startDate) + calendar.lastDay());
    return RemindersRefusal{u8"Нужен день из плана: " + fromToText(startDate, last) + u8".", false};
  }
  const std::uint32_t first = span->firstHalf;
  const std::uint32_t end = span->endHalf;
  if (first == end && calendar.halvesFrom(static_cast<unsigned>(span->first)) < end) {
    return RemindersRefusal{
        u8"Все половинки выбранных дней уже прошли: выберите более поздний день.", false};
  }
  if (first == end) {
    return RemindersRefusal{
        u8"В эти дни нет ни одной половинки: выберите другой день или больше недель.", false};
  }
  if (end - first > kMaxRemindersPerFile && weeks == 1) {
    return RemindersRefusal{u8"На неделю с этого дня приходится " + halvesText(end - first) +
                                u8", а телефон может не принять больше " +
                                decimalText(kMaxRemindersPerFile) +
                                u8" напоминаний за раз: выберите другой день.",
                            false};
  }
  if (end - first > kMaxRemindersPerFile) {
    return RemindersRefusal{u8"Напоминаний вышло бы " + decimalText(end - first) +
                                u8", а телефон может не принять больше " +
                                decimalText(kMaxRemindersPerFile) +
                                u8" за раз: выберите меньше недель.",
                            true};
  }
  return std::nullopt;
}

std::optional<std::u8string> refuseAllReminders(const PlanCalendar& calendar) {
  // The fewest halves in a week of the plan that starts on a day with a half; a plan shorter
  // than a week is one such week.
  const unsigned weeks = calendar.lastDay() + 1 < kDaysPerWeek ? 0 : kDaysPerWeek;
  std::uint32_t fewest = UINT32_MAX;
  for (const PlanCalendar::Day& day : calendar.days()) {
    if (day.day + weeks > calendar.lastDay() + 1) break;
    const std::uint32_t end = calendar.halvesFrom(day.day + kDaysPerWeek);
    if (end > day.firstHalf) fewest = std::min(fewest, end - day.firstHalf);
  }
  if (fewest == UINT32_MAX || fewest <= kMaxRemindersPerFile) return std::nullopt;
  return u8"Напоминания для этого плана не сделать: в любой его неделе больше " +
         decimalText(kMaxRemindersPerFile) + u8" половинок, а телефон может не принять больше " +
         decimalText(kMaxRemindersPerFile) + u8" напоминаний за раз.";
}

std::string EventNames::uid(std::uint32_t half) const {
  const auto part =
      std::upper_bound(partStarts.begin(), partStarts.end(), half) - partStarts.begin();
  return std::to_string(half + 1) + "-" + partKeys[static_cast<std::size_t>(part)] + "@taper";
}

const std::string& EventNames::note(std::uint32_t half) const {
  static const std::string none;
  const auto part = static_cast<std::size_t>(
      std::upper_bound(partStarts.begin(), partStarts.end(), half) - partStarts.begin());
  return part < partNotes.size() ? partNotes[part] : none;
}

namespace {

// What to take first; the number beside it named, lest it read as what to take. No comma or
// semicolon, which the file would have to escape. A night half says so: the alarm may wake a
// person who did not expect it.
std::string eventTitle(unsigned minute, double dose) {
  return asBytes(std::u8string(isNight(minute) ? u8"½ таблетки ночью" : u8"½ таблетки") +
                 u8" (суточная доза " + doseText(dose) + u8" табл.)");
}

// One event: a half at its minute, with an alarm then; or, cancelled, one a change moved.
void appendEvent(std::string& out, const std::string& uid, std::string_view stamp, Date date,
                 unsigned minute, double dose, bool cancelled, std::string_view note = {}) {
  const std::string title = eventTitle(minute, dose);
  appendContentLine(out, "BEGIN:VEVENT");
  appendContentLine(out, "UID:" + uid);
  appendContentLine(out, "DTSTAMP:" + std::string(stamp));
  std::string start = "DTSTART:";
  appendLocalTime(start, date, minute);
  appendContentLine(out, start);
  appendContentLine(out, "DURATION:PT1M");
  appendContentLine(out, "SUMMARY:" + title);
  // Which part of a changed plan it is of, so that an old plan's events can be told apart.
  if (!note.empty()) appendContentLine(out, "DESCRIPTION:" + std::string(note));
  if (cancelled) {
    // Above the SEQUENCE of 0 it had, so that a calendar takes this as the newer.
    appendContentLine(out, "STATUS:CANCELLED");
    appendContentLine(out, "SEQUENCE:1");
  } else {
    appendContentLine(out, "BEGIN:VALARM");
    appendContentLine(out, "ACTION:DISPLAY");
    appendContentLine(out, "DESCRIPTION:" + title);
    appendContentLine(out, "TRIGGER:PT0S");
    appendContentLine(out, "END:VALARM");
  }
  appendContentLine(out, "END:VEVENT");
}

}  // namespace

Reminders makeReminders(const PlanCalendar& calendar, Date startDate, std::string_view fromText,
                        int weeks, std::string_view stamp, const EventNames& names,
                        long long pastBefore, const std::vector<MovedHalf>& moved) {
  const std::optional<DaySpan> span = spanOf(calendar, startDate, fromText, weeks, pastBefore);
  if (!span) return {};
  const long startDay = daysFromCivil(startDate);
  Reminders made;
  // From the day of its first half where the days before it held only halves now past.
  const long firstDay =
      span->firstHalf < span->endHalf &&
              span->firstHalf > calendar.halvesFrom(static_cast<unsigned>(span->first))
          ? static_cast<long>(calendar.dayOfHalf(span->firstHalf))
          : span->first;
  made.first = civilFromDays(startDay + firstDay);
  made.last = civilFromDays(startDay + span->end - 1);
  // The next file begins on the day of the next half, however far on that is.
  const std::uint32_t nextHalf = calendar.halvesFrom(static_cast<unsigned>(span->end));
  made.planEnds = nextHalf == calendar.minutes().size();
  made.next = made.planEnds ? made.last : civilFromDays(startDay + calendar.dayOfHalf(nextHalf));

  std::string& out = made.file;
  appendContentLine(out, "BEGIN:VCALENDAR");
  appendContentLine(out, "VERSION:2.0");
  appendContentLine(out, "PRODID:-//taper//taper plan//RU");
  appendContentLine(out, "CALSCALE:GREGORIAN");
  appendContentLine(out, "METHOD:PUBLISH");
  for (long day = span->first; day < span->end; ++day) {
    const Date date = civilFromDays(startDay + day);
    const auto [first, end] = calendar.halvesOn(static_cast<unsigned>(day));
    for (std::uint32_t half = std::max(first, span->firstHalf); half < end; ++half) {
      // The half's number in the plan: the same half keeps its event in a later file.
      appendEvent(out, names.uid(half), stamp, date, calendar.minutes()[half],
                  calendar.doses()[half], false, names.note(half));
      ++made.halves;
    }
  }
  for (const MovedHalf& half : moved) {
    if (half.day < span->first || half.day >= span->end ||
        half.day * 1440LL + half.minute < pastBefore) {
      continue;
    }
    appendEvent(out, half.uid, stamp, civilFromDays(startDay + half.day), half.minute, half.dose,
                true);
    ++made.cancelled;
  }
  appendContentLine(out, "END:VCALENDAR");
  return made;
}

std::string planKey(const TaperInputs& inputs, Date startDate) {
  // FNV-1a over the answers' bits and the date.
  std::uint64_t key = 14695981039346656037u;
  const auto mix = [&key](std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte, value >>= 8) key = (key ^ (value & 0xFF)) * 1099511628211u;
  };
  mix(std::bit_cast<std::uint64_t>(inputs.startDose));
  mix(static_cast<std::uint64_t>(inputs.startWeekday));
  mix(static_cast<std::uint64_t>(inputs.startHour) << 32 |
      static_cast<std::uint32_t>(inputs.startMinute));
  // Not the day count: a longer plan is the same plan made longer, and its halves' events
  // replace the ones a phone has, instead of coming twice.
  mix(std::bit_cast<std::uint64_t>(inputs.weeklyReduction));
  mix(static_cast<std::uint64_t>(daysFromCivil(startDate)));
  std::string hex(16, '0');
  for (int digit = 15; digit >= 0; --digit, key >>= 4) hex[digit] = "0123456789abcdef"[key & 15];
  return hex;
}

std::u8string remindersSummary(const Reminders& reminders) {
  std::u8string text =
      countedText(reminders.halves, u8"напоминание", u8"напоминания", u8"напоминаний") + u8" " +
      fromToText(reminders.first, reminders.last) + u8".";
  if (reminders.cancelled > 0) {
    text += u8" В файле отменены напоминания прежнего плана (всего: " +
            decimalText(reminders.cancelled) +
            u8"). Если вы уже добавляли их в телефон, а он их не убрал, удалите эти старые "
            u8"напоминания вручную.";
  }
  return text;
}

std::optional<std::string> utcStamp(int year, int month, int day, int hour, int minute,
                                    int second) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
    return std::nullopt;
  }
  std::string stamp;
  appendDigits(stamp, year, 4);
  appendDigits(stamp, month, 2);
  appendDigits(stamp, day, 2);
  stamp += 'T';
  appendDigits(stamp, hour, 2);
  appendDigits(stamp, minute, 2);
  appendDigits(stamp, second, 2);
  stamp += 'Z';
  return stamp;
}

}  // namespace taper
