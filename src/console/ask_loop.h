// The six questions asked on the console, each until it is answered.
#pragma once

#include "console/console.h"
#include "engine/answer_reader.h"
#include "engine/inputs.h"

namespace taper {

/// Asks the six questions on `console` and fills `inputs` from `reader`. An answer that
/// cannot be used is refused with a short line saying what is expected; the rest of its
/// input line is dropped and the question asked again. With `warnAtOnce` (a person typing at
/// a terminal), an answer that looks mistyped is said so right after it, still taken as
/// typed. False if the input ends before the last answer is accepted.
bool askTaperInputs(AnswerReader& reader, Console& console, TaperInputs& inputs,
                    bool warnAtOnce = false);

}  // namespace taper
