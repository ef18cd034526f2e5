#include "console/ask_loop.h"

#include "engine/dialogue.h"

namespace taper {

bool askTaperInputs(AnswerReader& reader, Console& console, TaperInputs& inputs) {
  for (const Question question : kQuestions) {
    if (question == Question::kWeekday) console.writeLine(startHeading());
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
  }
  return true;
}

}  // namespace taper
