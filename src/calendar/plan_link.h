// A plan's address: its answers and changes of pace after '#', a stored format like
// table.txt (links people saved keep working), read and written here alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace taper {

/// The longest fragment read: the answers (400 characters each at most) and some three
/// hundred changes of pace as the page writes them. A change that would make a plan's link
/// longer is refused: every link the page makes, it takes.
inline constexpr std::size_t kLongestLink = 16384;

/// What the fragment `fragment` (without '#') says, as JSON for the page: each field's value
/// by its id (each question's key, and "start-date"), whether the weekday is the date's
/// (`weekdayFromDate`), the changes of pace as typed, whether it makes a plan (`make`), and
/// where it does not, why: at a field (`said`, by the field's id) and on the status line
/// (`status`). A fragment longer than kLongestLink is refused before it is read (`tooLong`).
std::string readPlanLinkJson(std::string_view fragment);

/// The fragment (with '#') of the plan of the answers typed, given as form data: each
/// question's key, "date" ('' for none), and "change1", "cut1", "days1", "change2" ... for its
/// changes of pace; in the order asked, the date in place of the weekday where there is one.
std::string writePlanLink(std::string_view typed);

}  // namespace taper
