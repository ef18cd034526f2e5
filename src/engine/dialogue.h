// The questions asked and their answers read, as typed on a console and in a form's field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/answer_reader.h"
#include "engine/inputs.h"
#include "engine/questions.h"

namespace taper {

/// A question as the console asks it, without its line end.
std::u8string_view questionText(Question question);
/// The answer to `question` stored in `inputs` as a person reads it on paper: a dose with a
/// point and its unit ("1.5 табл. в сутки"), a whole number as typed (the weekday from 1).
std::u8string answerText(Question question, const TaperInputs& inputs);
/// What the answer to `question` is called where it is shown, not asked ("Начальная доза"); the
/// three questions of the start share one name, "Начало".
std::u8string_view answerName(Question question);
/// The line above the three questions of the start (weekday, hours, minutes).
std::u8string_view startHeading();

/// What came of reading an answer as typed on a console.
struct TypedAnswer {
  bool ended;                            ///< the input ended before a number
  std::optional<std::u8string> refusal;  ///< why the answer is refused; none once stored
};

/// Reads the next answer to `question` from `reader`, as typed on a console: a number, and
/// the rest of its line looked at (a word after it refuses it; numbers after it answer the
/// next questions). Stores an accepted answer in `inputs`; a refused one leaves the rest of
/// its line unread, for the asker to drop.
TypedAnswer readAnswer(Question question, AnswerReader& reader, TaperInputs& inputs);

/// Checks `typed`, the whole text of a form's field for `question`, by the console's rules
/// and with its refusal texts; a field holds one number, and an empty one is refused. An
/// accepted answer is stored in `inputs` as the console stores it; a rule that depends on an
/// earlier answer reads that from `inputs` (the minutes' limit, the hours). Returns why the
/// answer is refused, or nullopt once it is stored.
std::optional<std::u8string> acceptAnswer(Question question, std::string_view typed,
                                          TaperInputs& inputs);
/// A text that, typed as the answer to the real-valued `question`, the console stores as
/// exactly `value`, in the fewest digits that do (a plan's exact dose, to be typed again);
/// nothing where no text of up to 19 significant digits does.
std::optional<std::string> exactAnswerText(Question question, double value);
/// Puts back in `inputs` what stands there before `question` is answered, so that no later
/// rule reads an answer since refused.
void forgetAnswer(Question question, TaperInputs& inputs);

}  // namespace taper
