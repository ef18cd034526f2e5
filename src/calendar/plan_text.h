// What the page says of a plan, asked of the plan itself: where it stands now, its parts,
// what it holds, when its pace last changed and what its files are called.
#pragma once

#include <climits>
#include <string>

#include "calendar/dates.h"
#include "calendar/plan.h"

namespace taper {

/// Where the plan (with a date) stands at minute `minute` of `today`, as JSON: the part in
/// force (`part`, from 1, of `parts`), the daily dose at the next half (`dose`, a sentence, and
/// `doseValue`, "0.92"; empty where every half is past), the pace in force and since when
/// (`pace`), the change still to come after it (`later`), the next half (`next`), how the plan
/// ends (`end`), `begun`, `over`, and what its
/// start date's field says (`startNote`, see planStartNote).
std::string planNowJson(const Plan& plan, Date today, unsigned minute);

/// What to say at the start date's field of a plan whose start date is before `today`: that
/// it began then, and its daily dose at its next half from minute `minute` of today, or that
/// every half has passed. Empty from today on, or for a plan without a date.
std::u8string planStartNote(const Plan& plan, Date today, unsigned minute);

/// The parts of the plan (with a date), as JSON, each with its heading ("Часть 2 — с 18
/// января 2027, 17:34 по 31 января 2027, 22:04"), when its first and last half are, the daily
/// dose at them, its pace, its start date and its answers as the console takes them.
std::string planPartsJson(const Plan& plan);

/// "Последнее изменение темпа — с 30 января 2027, 21:44 (частей в плане: 3).": from the first
/// half of the last part; empty for a plan whose pace never changed.
/// While a change is still to come (after minute `nowClock` of the plan's clock), the nearest:
/// "Следующее изменение темпа — с 30 января 2027, 21:44 (частей в плане: 3).".
std::u8string planChangedText(const Plan& plan, long long nowClock = LLONG_MIN);

/// What the plan's saved files are named for: its start date, and its last change's where its
/// pace changed ("2027-01-04-изменён-2027-01-30"); `savedOn` for a plan without a date.
std::u8string planFileStem(const Plan& plan, Date savedOn);

/// "-changed-2027-01-30": what a changed plan's reminders add to their files' names for its
/// last change (in Latin letters, which every phone's import takes); empty for a plan whose
/// pace never changed.
std::u8string planRemindersSuffix(const Plan& plan);

/// "Часть 2 плана: с 18 января 2027 в 17:34": what the events of part `part` of a changed plan
/// say of it; empty for a plan of one part.
std::u8string planPartNote(const Plan& plan, std::size_t part);

/// "78 (с 4 января по 22 марта 2027)": the days of a changed plan, from its start to its last
/// half; empty for a plan of one part, whose days are its answer.
std::u8string planDaysText(const Plan& plan);

/// The plan's answers as paper shows them, named, not asked, as JSON pairs of name and text:
/// "Начальная доза" "1.5 табл. в сутки", "Начало" "понедельник, 14 декабря 2026, 08:00" (a
/// start moved past midnight with when that is), the reduction, the days (the whole chain's
/// where the pace changed), then each change of pace.
std::string planPaperJson(const Plan& plan);

/// The halves of yesterday and today (by minute `minute` of the device's `today`) that may be
/// said to have been taken at another time, as JSON: each its moment (`half`,
/// "2027-01-20T10:00") and how it is named ("сегодня, 20 января, в 10:00"), from the last half
/// due on (an earlier one would move halves already taken), the plan's first half left out.
/// Empty for a plan without a date.
std::string planTakenChoicesJson(const Plan& plan, Date today, unsigned minute);

/// What a changed plan holds and how it ends (the last half's tense by minute `nowClock` of
/// the plan's clock), in a sentence.
std::u8string chainFacts(const Plan& plan, long long nowClock = LLONG_MIN);

}  // namespace taper
