// The change of pace's form, checked before the change is made, by the first form's rules:
// each answer's refusal or likely typo, and what the change will do (from which half, at
// which dose, whether its moment is already past).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calendar/dates.h"
#include "calendar/plan.h"

namespace taper {

/// A change's moment: its calendar day from the plan's start date and its minute of that day.
struct ChangeMoment {
  long day;
  unsigned minute;
};

/// "2027-02-01T10:15", as the change form's date and time give it (local), on the clock of the
/// plan (with a date); or nothing, `refusal` saying why as a clause ("нужны и дата, и время, …").
std::optional<ChangeMoment> readChangeMoment(const Plan& plan, std::string_view text,
                                             std::u8string& refusal);

/// The change of pace in form data ("change=2027-02-01T10:15&cut=0,125&days=90", or `weeks` in
/// place of `days`, or `pct`, `every` and `floor`; or "half=2027-01-20T10:00&taken=…T10:40"):
/// its answers, and its moment in `moment` (the half's, for a half taken at another time).
ChangeAsked readChangeAsked(std::string_view formData, std::string& moment);

/// The minute a half was taken, as `asked.taken` gives it, on the plan's clock, into
/// `asked.takenClock`; or why it cannot be read, as a clause.
std::optional<std::u8string> readTaken(const Plan& plan, ChangeAsked& asked);

/// What the change form's answers (`moment` "2027-02-01T10:15" and the rest as typed) say of a
/// change to the plan (with a date) at minute `minute` of `today`, as JSON: `moment` and each
/// answer by its name (`cut`, `days`, `weeks`, `pct`, `every`, `floor`, `half`, `taken`), each its
/// refusal ('' for none); `cutWarning`, a likely typo ('' for none); `takeover`, the half the
/// change takes over at and the dose there ('' where the moment is refused), said as the plan's end
/// where the plan had ended by then; `past`, said where that half is already past; `moved`, for a
/// half taken at another time, how the halves after it move. Where `replacing`, the change is to
/// take the last one's place: checked against the plan as it was before that one.
std::string changeCheckJson(const Plan& plan, std::string_view moment, const ChangeAsked& asked,
                            Date today, unsigned minute, bool replacing = false);

}  // namespace taper
