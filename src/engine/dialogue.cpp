// The rules each answer must pass as a number, with the reason it is refused, as typed on a
// console (numbers in a stream of lines) and in a form's field; each question's own limits
// are its row's.
#include "engine/dialogue.h"

#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "text/decimal_text.h"

namespace taper {
namespace {

constexpr std::u8string_view kWantReal = u8"Нужно число, например 2 или 0.25.";
constexpr std::u8string_view kOneSeparator =
    u8"Число пишется с одной точкой или запятой между цифрами, например 1.5 или 1,5.";
constexpr std::u8string_view kWantWhole = u8"Нужно целое число, например 3.";
constexpr std::u8string_view kWholeNoComma = u8"Здесь нужно целое число, без запятой, например 3.";
constexpr std::u8string_view kNumberAlone =
    u8"В строке должны быть только числа, без слов и других знаков.";
constexpr std::u8string_view kWantOne = u8"Нужно одно число.";
// A field's words for the console's kNumberAlone: a field holds one number, not a line.
constexpr std::u8string_view kRealAlone = u8"Только число, без слов, например 1.5.";
constexpr std::u8string_view kWholeAlone =
    u8"Только целое число, без слов и других знаков, например 3.";

const Refusal kAccept = std::nullopt;

Refusal tooLong() {
  return u8"Слишком длинный ответ: допускается не больше " + decimalText(kMaxAnswerLength) +
         u8" знаков.";
}

// Beyond what the number's type holds, where the question itself sets no nearer limit.
Refusal outOfRange(int) {
  return u8"Нужно целое число от " + decimalText(std::numeric_limits<int>::min()) + u8" до " +
         decimalText(std::numeric_limits<int>::max()) + u8".";
}
Refusal outOfRange(double) {
  return u8"Слишком большое по модулю число: допускается не больше " +
         realText(std::numeric_limits<double>::max()) + u8".";
}

bool endsTheNumber(int next) { return next == EOF || isWhiteSpace(next); }

// Whether the number ends where it should; its value is for the question to judge.
Refusal refusalOf(const Answer<int>& answer) {
  if (answer.status == ReadStatus::kTooLong) return tooLong();
  const bool read = answer.status == ReadStatus::kOk || answer.status == ReadStatus::kOutOfRange;
  if (read && answer.next == ',') return std::u8string(kWholeNoComma);
  if (!read || !endsTheNumber(answer.next)) return std::u8string(kWantWhole);
  return kAccept;
}

Refusal refusalOf(const Answer<double>& answer) {
  if (answer.status == ReadStatus::kTooLong) return tooLong();
  const bool read = answer.status == ReadStatus::kOk;
  if (read && (answer.next == ',' || answer.next == '.')) return std::u8string(kOneSeparator);
  if (answer.status != ReadStatus::kOk || !endsTheNumber(answer.next)) {
    return std::u8string(kWantReal);
  }
  return kAccept;
}

bool fits(const Answer<int>& answer) { return answer.status != ReadStatus::kOutOfRange; }
bool fits(const Answer<double>& answer) { return std::isfinite(answer.value); }

bool isWhole(Question question) { return rowOf(question).whole != nullptr; }

Refusal checkValue(Question question, double value, const TaperInputs& inputs) {
  return rowOf(question).checkReal(value, inputs);
}
Refusal checkValue(Question question, int value, const TaperInputs& inputs) {
  return rowOf(question).checkWhole(value, inputs);
}

// Where each answer is kept.
double& realAnswer(Question question, TaperInputs& inputs) { return inputs.*rowOf(question).real; }
int& wholeAnswer(Question question, TaperInputs& inputs) { return inputs.*rowOf(question).whole; }

void store(Question question, double value, TaperInputs& inputs) {
  realAnswer(question, inputs) = value;
}
void store(Question question, int value, TaperInputs& inputs) {
  wholeAnswer(question, inputs) = value - rowOf(question).typedFrom;
}

template <typename T>
Answer<T> read(AnswerReader& reader) {
  if constexpr (std::is_same_v<T, int>) {
    return reader.readInt();
  } else {
    return reader.readReal();
  }
}

// Why the rest of its line makes a number read for `question` no answer, or kAccept.
template <typename T>
Refusal refusalOfLine(Question question, const Answer<T>& answer, LineRest rest) {
  // "2 месяца" is not a plan of 2 days, nor "1.5 таблетки" an answer and a word too many.
  if (rest == LineRest::kWord) return Refusal(kNumberAlone);
  // "1. 5" is 1.5 with a blank too many, not 1 and a weekday.
  if (answer.endsInPoint && rest != LineRest::kNothing) return Refusal(kOneSeparator);
  // Numbers after an answer that ends its line answer nothing: "1 000" days are not one day.
  if (rowOf(question).endsTheLine && rest != LineRest::kNothing) {
    return Refusal(kWantOne);
  }
  return kAccept;
}

// Why an answer read for `question` cannot be used, or kAccept. `line`: why the rest of its
// line makes it none, if it does.
template <typename T>
Refusal judge(Question question, const Answer<T>& answer, const TaperInputs& inputs,
              Refusal line = kAccept) {
  Refusal refusal = refusalOf(answer);
  if (!refusal) refusal = std::move(line);
  // A value beyond the type comes as the nearest it holds, for the question's own limit.
  if (!refusal) refusal = checkValue(question, answer.value, inputs);
  if (!refusal && !fits(answer)) refusal = outOfRange(answer.value);
  return refusal;
}

template <typename T>
TypedAnswer readTyped(Question question, AnswerReader& reader, TaperInputs& inputs) {
  const Answer<T> answer = read<T>(reader);
  if (answer.status == ReadStatus::kEndOfInput) return {.ended = true, .refusal = {}};
  Refusal line = kAccept;
  if (!refusalOf(answer)) line = refusalOfLine(question, answer, reader.restOfLine());
  if (Refusal refusal = judge(question, answer, inputs, std::move(line))) {
    return {.ended = false, .refusal = std::move(refusal)};
  }
  store(question, answer.value, inputs);
  return {.ended = false, .refusal = {}};
}

template <typename T>
Refusal acceptField(Question question, std::string_view typed, TaperInputs& inputs) {
  AnswerReader reader(typed);
  const Answer<T> answer = read<T>(reader);
  const Refusal numberAlone(std::is_same_v<T, int> ? kWholeAlone : kRealAlone);
  // "1,5табл" is a number and a word, as "1,5 табл" is; a point or comma after it is the
  // number's own fault, said as the console says it.
  const int next = answer.next;
  if (answer.status == ReadStatus::kOk && !endsTheNumber(next) && next != ',' && next != '.') {
    return numberAlone;
  }
  // An empty field is refused as text that is no number: it is no answer either.
  if (Refusal refusal = judge(question, answer, inputs)) return refusal;
  // A second number would answer the next question on the console; a field holds one.
  const Answer<T> more = read<T>(reader);
  if (more.status == ReadStatus::kOk) return Refusal(kWantOne);
  if (more.status != ReadStatus::kEndOfInput) return numberAlone;
  store(question, answer.value, inputs);
  return kAccept;
}

}  // namespace

std::u8string_view questionText(Question question) { return rowOf(question).text; }

std::u8string_view answerName(Question question) { return rowOf(question).name; }

std::u8string answerText(Question question, const TaperInputs& inputs) {
  const QuestionRow& row = rowOf(question);
  if (row.real) return realText(inputs.*row.real) + u8" " + std::u8string(row.unit);
  return decimalText(inputs.*row.whole + row.typedFrom);
}

std::u8string_view startHeading() { return rowOf(Question::kWeekday).heading; }

TypedAnswer readAnswer(Question question, AnswerReader& reader, TaperInputs& inputs) {
  return isWhole(question) ? readTyped<int>(question, reader, inputs)
                           : readTyped<double>(question, reader, inputs);
}

std::optional<std::u8string> acceptAnswer(Question question, std::string_view typed,
                                          TaperInputs& inputs) {
  return isWhole(question) ? acceptField<int>(question, typed, inputs)
                           : acceptField<double>(question, typed, inputs);
}

std::optional<std::string> exactAnswerText(Question question, double value) {
  assert(!isWhole(question));
  // The fewest digits first: correctly rounded, they read back as `value`, but the console's
  // reader scales them in 64 bits and now and then lands a unit off; then more digits.
  const auto readsBack = [&](std::string_view text) {
    TaperInputs read;
    return !acceptAnswer(question, text, read) &&
           std::bit_cast<std::uint64_t>(realAnswer(question, read)) ==
               std::bit_cast<std::uint64_t>(value);
  };
  const std::u8string shortest = realText(value);
  std::string text(shortest.begin(), shortest.end());
  if (readsBack(text)) return text;
  for (int precision = 17; precision <= 19; ++precision) {
    char digits[40];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, precision)
            .ptr;
    text.assign(digits, end);
    if (readsBack(text)) return text;
  }
  return std::nullopt;
}

void forgetAnswer(Question question, TaperInputs& inputs) {
  TaperInputs unanswered;
  if (isWhole(question)) {
    wholeAnswer(question, inputs) = wholeAnswer(question, unanswered);
  } else {
    realAnswer(question, inputs) = realAnswer(question, unanswered);
  }
}

}  // namespace taper
