// The six questions, each once: how it is asked, named, keyed, kept and checked. The
// dialogue, the page and paper all read this table; adding a question is adding its row.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/inputs.h"

namespace taper {

enum class Question {
  kDose,
  kWeekday,
  kHour,
  kMinute,
  kReduction,
  kDays,
  kCount  ///< not a question: how many there are
};

inline constexpr std::size_t kQuestionCount = static_cast<std::size_t>(Question::kCount);

/// The questions in the order they are asked.
inline constexpr std::array<Question, kQuestionCount> kQuestions = [] {
  std::array<Question, kQuestionCount> order{};
  for (std::size_t i = 0; i < kQuestionCount; ++i) order[i] = static_cast<Question>(i);
  return order;
}();

/// Why an answer is refused, or nullopt when it can be used.
using Refusal = std::optional<std::u8string>;

/// A question's row. An answer is either real or whole: of the pair of places and checks,
/// exactly the one of its kind is set.
struct QuestionRow {
  Question question;
  /// The page's field and the key of its answer in the page's address ("dose"): kept as it
  /// is, for saved links carry it.
  std::string_view key;
  std::u8string_view text;  ///< as the console asks it, without its line end
  /// As the page's form asks it, in plain words ("Сколько таблеток в сутки в начале плана?");
  /// the console's text stays where the console's answers are shown.
  std::u8string_view label;
  std::u8string_view heading;  ///< the line the console writes above it; empty for none
  /// What the answer is called where it is shown, not asked; the three questions of the
  /// start share one name.
  std::u8string_view name;
  std::u8string_view unit;  ///< after a real answer on paper ("табл. в сутки")
  double TaperInputs::*real;
  int TaperInputs::*whole;
  /// The first value as typed, kept as 0 (the weekday is typed from 1).
  int typedFrom;
  /// The question's own limits on a value the number's checks let through; a rule that
  /// depends on an earlier answer reads it from the inputs.
  Refusal (*checkReal)(double value, const TaperInputs& inputs);
  Refusal (*checkWhole)(int value, const TaperInputs& inputs);
  /// Its answer ends the answers typed on its line: a number after it there is refused ("1 000"
  /// days are not a plan of one day), not taken for the next question's.
  bool endsTheLine = false;
  /// What the page's keyboard shows on Enter in its field: "go" where Enter makes the plan.
  std::string_view enterKey = "next";
  /// A question asked since links were first saved: a link that lacks it means this answer, so
  /// that it opens the plan it opened before. Unset: a link must answer it.
  std::optional<std::string_view> linkDefault = std::nullopt;
};

/// The row of `question`, one of the questions (not kCount).
const QuestionRow& rowOf(Question question);

}  // namespace taper
