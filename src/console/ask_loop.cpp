#include "console/ask_loop.h"

#include <string>

#include "engine/dialogue.h"
#include "engine/plan_notes.h"
#include "text/utf8.h"

namespace taper {
namespace {

// A likely typo, said while it can still be typed again: the plan would follow it.
void warnOfTypo(Question question, const TaperInputs& inputs, Console& console) {
  const std::u8string warning = answerWarning(question, inputs);
  if (warning.empty()) return;
  console.writeLine(utf8::upperFirstLetter(warning) +
                    u8". План будет составлен по этому ответу; если это опечатка, прервите "
                    u8"программу (Ctrl+C) и запустите её снова.");
}

}  // namespace

bool askTaperInputs(AnswerReader& reader, Console& console, TaperInputs& inputs, bool warnAtOnce) {
  for (const Question question : kQuestions) {
    if (const std::u8string_view heading = rowOf(question).heading; !heading.empty()) {
      console.writeLine(heading);
    }
    const std::u8string_view prompt = questionText(question);
    console.writeLine(prompt);
    for (;;) {
      const TypedAnswer answer = readAnswer(question, reader, inputs);
      if (answer.ended) return false;
      if (!answer.refusal) break;
      console.writeLine(*answer.refusal);
      reader.skipLine();  // answers typed ahead on a refused line go with it
      console.writeLine(prompt);
    }
    if (warnAtOnce) warnOfTypo(question, inputs, console);
  }
  return true;
}

}  // namespace taper
