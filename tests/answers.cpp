/*
 * Builds a set of answers in layers and writes it out in the order of the question table. Later
 * layers replace earlier ones: the rows' link defaults, then the built-in lines, then what the
 * caller gives. Keys from lines and callers are checked against the table, and an unknown key, a
 * malformed line or an answer that cannot be rendered ends the process through fault().
 */
#include "answers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/questions.h"

namespace taper::testing {
namespace {

constexpr std::string_view kDefaults =
#include "default_answers.inc"
    ;

// A fault of the test's own: said, and the test ends there (no exceptions under WASI).
[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "test answers: %s\n", what.c_str());
  std::abort();
}

bool isKey(std::string_view key) {
  for (Question question : kQuestions) {
    if (rowOf(question).key == key) return true;
  }
  return false;
}

void put(Answers& into, std::string_view key, std::string_view value) {
  if (!isKey(key)) fault("no question has the key " + std::string(key));
  into.insert_or_assign(std::string(key), std::string(value));
}

void putLines(Answers& into, std::string_view lines) {
  while (!lines.empty()) {
    // A last line without LF makes find return npos; min turns that into the length, and the
    // second min keeps remove_prefix within the view.
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    std::string_view line = lines.substr(0, end);
    lines.remove_prefix(std::min(end + 1, lines.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Only the first '=' splits, so "a=b=c" gives the key "a" and the value "b=c"; blanks around
    // it are kept.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      fault("not a key=value line: " + std::string(line));
    }
    put(into, line.substr(0, equals), line.substr(equals + 1));
  }
}

Answers usual() {
  Answers all;
  for (Question question : kQuestions) {
    const QuestionRow& row = rowOf(question);
    if (row.linkDefault) all[std::string(row.key)] = *row.linkDefault;
  }
  putLines(all, kDefaults);
  return all;
}

std::string joined(const Answers& given, char between) {
  std::string out;
  for (Question question : kQuestions) {
    const std::string_view key = rowOf(question).key;
    const auto answer = given.find(key);
    if (answer == given.end()) fault("no answer for " + std::string(key));
    // Either would move the answers after it to other questions.
    if (answer->second.find_first_of("\r\n") != std::string::npos) {
      fault("a line break in the answer for " + std::string(key));
    }
    if (between != '\n' &&
        (answer->second.empty() || answer->second.find_first_of(" \t") != std::string::npos)) {
      fault("an answer on one line must be one word: " + std::string(key));
    }
    // An empty `out` marks the first answer; this works because the check above bars empty answers
    // on one line.
    if (!out.empty() && between != '\n') out += between;
    out += answer->second;
    if (between == '\n') out += '\n';
  }
  return out;
}

}  // namespace

Answers answers(std::initializer_list<std::pair<std::string_view, std::string_view>> over) {
  Answers all = usual();
  for (const auto& [key, value] : over) put(all, key, value);
  return all;
}

Answers answersFromLines(std::string_view lines) {
  Answers all = usual();
  putLines(all, lines);
  return all;
}

std::string consoleLines(const Answers& given) { return joined(given, '\n'); }

// With a blank, joined() only separates the answers, so the closing LF is added here; with LF it
// ends each answer itself.
std::string consoleLine(const Answers& given) { return joined(given, ' ') + '\n'; }

}  // namespace taper::testing
