// The answers a test gives, by question key, rendered through the question table as the
// console reads them. A question added takes its place in every rendering.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace taper::testing {

/// An answer per question key, as typed.
using Answers = std::map<std::string, std::string, std::less<>>;

/// The test's usual plan (`default_answers.txt`, a question's link default where it has one)
/// with `over` put over it. A key that is no question's is a fault of the test: it aborts,
/// saying so.
Answers answers(std::initializer_list<std::pair<std::string_view, std::string_view>> over = {});
/// The same over `key=value` lines ('#' starts a comment); aborts on a line of no key.
Answers answersFromLines(std::string_view lines);

/// An answer a line, in the order asked, each line ended by LF.
std::string consoleLines(const Answers& given);
/// All on one line, as typed ahead, ended by LF.
std::string consoleLine(const Answers& given);

}  // namespace taper::testing
