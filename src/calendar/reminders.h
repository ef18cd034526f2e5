// Reminders on a phone: the halves of a few weeks of the plan as an iCalendar file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"

namespace taper {

/// The most weeks one file holds, and the most events: a phone imports that many at once.
inline constexpr int kMaxReminderWeeks = 8;
inline constexpr long kMaxRemindersPerFile = 2000;

/// A file of reminders for the days [from, from + 7 · weeks) of a plan that starts on a date.
struct Reminders {
  std::string file;    ///< the iCalendar text (UTF-8, CR LF)
  long halves = 0;     ///< events in it
  Date first;          ///< its first day
  Date last;           ///< its last day, within the plan
  Date next;           ///< where the next file begins: the day of the next half
  bool planEnds;       ///< true when no half follows this file's
  long cancelled = 0;  ///< events of the plan before a change of pace, cancelled
};

/// Why a file of reminders cannot be made, and whether its number of weeks is to change.
struct RemindersRefusal {
  std::u8string text;
  bool aboutWeeks;
};

/// The number of weeks typed for a file ("2", blanks around it allowed); 0, which
/// refuseReminders refuses, where it is not one or two digits.
int reminderWeeks(std::string_view typed);
/// "На сколько недель (от 1 до 8)": what a file's number of weeks is asked with.
std::u8string reminderWeeksQuestion();

/// Why `fromText` ("YYYY-MM-DD") and `weeks` cannot make a file of reminders for the plan:
/// weeks out of 1 ... kMaxReminderWeeks, a first day outside the plan, no half in those
/// days, or none not yet past, or more than kMaxRemindersPerFile; nothing when they can.
/// The halves before minute `pastBefore` of the plan's clock (from midnight of the start
/// day: now, where the file is made) are past, and no file holds them.
std::optional<RemindersRefusal> refuseReminders(const PlanCalendar& calendar, Date startDate,
                                                std::string_view fromText, int weeks,
                                                long long pastBefore = 0);

/// Why the plan is offered no reminders at all: every week of it (from a day with a half, to
/// the plan's end at most; a plan shorter than a week is one) holds more halves than
/// kMaxRemindersPerFile; nothing where some week's file can be made.
std::optional<std::u8string> refuseAllReminders(const PlanCalendar& calendar);

/// The names of a plan's events: each half's number in the plan and the name of the part it
/// falls in. A half keeps its event from file to file, and one that a change of pace moved
/// is never taken for the event it had before.
struct EventNames {
  // A plan of one part, whose name is `key`.
  EventNames(std::string_view key) : partKeys{std::string(key)} {}
  EventNames(const std::string& key) : partKeys{key} {}
  EventNames(const char* key) : partKeys{key} {}
  std::vector<std::uint32_t> partStarts;  ///< the first half of each part after the first
  std::vector<std::string> partKeys;      ///< each part's name, one more than partStarts
  /// What each part's events say of it, for a changed plan ("Часть 2 плана: с 18 января 2027 в
  /// 17:34", UTF-8, with no comma or semicolon); none for a plan of one part.
  std::vector<std::string> partNotes;
  /// "12-<part's name>@taper" for half 11.
  std::string uid(std::uint32_t half) const;
  /// What half `half`'s event says of its part; empty where nothing.
  const std::string& note(std::uint32_t half) const;
};

/// An event of the plan as it stood before a change of pace, which the change moved: a file
/// holds it cancelled, so that a calendar that honours that drops it.
struct MovedHalf {
  long day;  ///< from the plan's start date
  unsigned minute;
  double dose;
  std::string uid;  ///< the name it had
};

/// The reminders from `fromText` for `weeks` weeks, which refuseReminders takes, without the
/// halves before `pastBefore` (its first day then that of its first half), and with the
/// events in `moved` on those days and not past, cancelled (a higher SEQUENCE). Each half is
/// an event at its minute, in floating local time (the clock the person lives by), with an
/// alarm then; `stamp` is when the file is made ("YYYYMMDDTHHMMSSZ", UTC) and `planKey`
/// tells this plan's events from another's.
Reminders makeReminders(const PlanCalendar& calendar, Date startDate, std::string_view fromText,
                        int weeks, std::string_view stamp, const EventNames& names,
                        long long pastBefore = 0, const std::vector<MovedHalf>& moved = {});

/// A name for the plan of `inputs` from `startDate` (16 hex digits): the events of one plan
/// keep their names from file to file, and another plan's are not taken for them.
std::string planKey(const TaperInputs& inputs, Date startDate);

/// Appends one content line of a calendar file and its CR LF, folded where it is longer than
/// 75 bytes: each further part on a line of its own after a blank, no UTF-8 character split.
void appendContentLine(std::string& out, std::string_view line);

/// "40 напоминаний с 14 декабря 2026 по 27 декабря 2026."
std::u8string remindersSummary(const Reminders& reminders);

/// "20261214T054313Z" from its parts, if they name a moment; else nothing.
std::optional<std::string> utcStamp(int year, int month, int day, int hour, int minute, int second);

}  // namespace taper
