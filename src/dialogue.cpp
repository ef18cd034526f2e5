/*
 * Puts the dialogue's questions one after another and fills the inputs of a plan from the answers.
 * Each question is written, its answer read as a whole or real number, judged first by form, then
 * by the question's own limit, then by the range of its type; a refusal is explained and the
 * question put again. The order matters, since the limit on minutes depends on the hour already
 * accepted. Input that ends before an answer stops the dialogue.
 */
#include "dialogue.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "decimal_text.h"

namespace taper {
namespace {

constexpr std::u8string_view kAskDose = u8"Введите начальную дозу(кол-во таблеток):";
constexpr std::u8string_view kStartHeading = u8"Введите начальное время отсчёта:";
constexpr std::u8string_view kAskWeekday = u8"день недели (1=понедельник ... 7=воскресенье):";
constexpr std::u8string_view kAskHour = u8"часы:";
constexpr std::u8string_view kAskMinute = u8"минуты:";
constexpr std::u8string_view kAskReduction = u8"Какая часть таблетки убавляется за неделю:";
constexpr std::u8string_view kAskDays = u8"На сколько дней считать:";

constexpr std::u8string_view kWantReal = u8"Нужно число, например 2 или 0.25.";
constexpr std::u8string_view kWantPoint = u8"Дробная часть отделяется точкой, например 0.25.";
constexpr std::u8string_view kWantWhole = u8"Нужно целое число, например 3.";
constexpr std::u8string_view kWantWeekday = u8"Нужно число от 1 до 7.";
constexpr std::u8string_view kNegativeHour = u8"Часы не могут быть отрицательными.";
constexpr std::u8string_view kNegativeMinute = u8"Минуты не могут быть отрицательными.";

// Why an answer is refused, or nullopt when it can be used.
using Refusal = std::optional<std::u8string>;
const Refusal kAccept = std::nullopt;

// The limit covers the number as typed: sign, digits, separator and exponent together.
Refusal tooLong() {
  return u8"Слишком длинный ответ: допускается не больше " + decimalText(kMaxAnswerLength) +
         u8" знаков.";
}

// Beyond what the number's type holds, where the question itself sets no nearer limit.
Refusal outOfRange(int) {
  return u8"Нужно целое число от " + decimalText(std::numeric_limits<int>::min()) + u8" до " +
         decimalText(std::numeric_limits<int>::max()) + u8".";
}
// The argument only picks the overload by the answer's type; its value is not used.
Refusal outOfRange(double) {
  return u8"Слишком большое по модулю число: допускается не больше " +
         realText(std::numeric_limits<double>::max()) + u8".";
}

// `next` is the byte after the number, still unread. Typing 3.5 for a whole number stops at the
// point, so the answer is refused rather than taken as 3. The end of input counts as an end, so
// the last answer needs no line feed.
bool endsTheNumber(int next) { return next == EOF || isWhiteSpace(next); }

// Whether the number ends where it should; its value is for the question to judge.
Refusal refusalOf(const Answer<int>& answer) {
  if (answer.status == ReadStatus::kTooLong) return tooLong();
  // An out-of-range number is well formed, so it passes here and is left to `ask`.
  const bool read = answer.status == ReadStatus::kOk || answer.status == ReadStatus::kOutOfRange;
  if (!read || !endsTheNumber(answer.next)) return std::u8string(kWantWhole);
  return kAccept;
}

Refusal refusalOf(const Answer<double>& answer) {
  if (answer.status == ReadStatus::kTooLong) return tooLong();
  // Tested before the status, because ",5" yields no number at all, while "2," yields 2 with the
  // comma left over. "0,25" never gets here with a comma: the reader takes it as 0.25.
  if (answer.next == ',') return std::u8string(kWantPoint);
  if (answer.status != ReadStatus::kOk || !endsTheNumber(answer.next)) {
    return std::u8string(kWantReal);
  }
  return kAccept;
}

// The two types report overflow differently: a whole number by its status, a real one as an
// infinity with status kOk. A real number too small for its type becomes zero and fits.
bool fits(const Answer<int>& answer) { return answer.status != ReadStatus::kOutOfRange; }
bool fits(const Answer<double>& answer) { return std::isfinite(answer.value); }

class Questioner {
 public:
  Questioner(AnswerReader& reader, Console& console) : reader_(reader), console_(console) {}

  /// Asks until an answer passes both the number's own checks and `check`;
  /// nullopt if the input ends first.
  template <typename T, typename Check>
  std::optional<T> ask(std::u8string_view prompt, Check check) {
    console_.writeLine(prompt);
    for (;;) {
      const Answer<T> answer = read<T>();
      if (answer.status == ReadStatus::kEndOfInput) return std::nullopt;
      Refusal refusal = refusalOf(answer);
      // A value beyond the type comes as the nearest it holds, for the question's own limit.
      if (!refusal) refusal = check(answer.value);
      // Comes after `check` so that a nearer limit is named first: 99999999999 as the hour arrives
      // as the largest int and is refused as too late, but as the number of days it is refused
      // here.
      if (!refusal && !fits(answer)) refusal = outOfRange(answer.value);
      // The rest of the line stays unread, so "2 1 9 30" answers four questions in turn.
      if (!refusal) return answer.value;
      console_.writeLine(*refusal);
      reader_.skipLine();  // answers typed ahead on a refused line go with it
      console_.writeLine(prompt);
    }
  }

  void say(std::u8string_view text) { console_.writeLine(text); }

 private:
  template <typename T>
  Answer<T> read() {
    if constexpr (std::is_same_v<T, int>) {
      return reader_.readInt();
    } else {
      return reader_.readReal();
    }
  }

  AnswerReader& reader_;
  Console& console_;
};

Refusal doseTooLarge() {
  return u8"Доза не может быть больше " + decimalText(kMaxDailyDose) +
         u8" таблеток в день: приёмы были бы чаще раза в минуту.";
}

// The start lies at most kLastClockMinute minutes after midnight of the start day.
Refusal tooLate(std::u8string_view what, long long most) {
  return u8"Слишком позднее время начала: " + std::u8string(what) + u8" не могут быть больше " +
         decimalText(most) + u8".";
}

Refusal anyValue(double) { return kAccept; }
Refusal anyWhole(int) { return kAccept; }

}  // namespace

// Each answer is stored once accepted, so after false `inputs` holds the earlier answers and is
// not complete.
bool askTaperInputs(AnswerReader& reader, Console& console, TaperInputs& inputs) {
  Questioner q(reader, console);

  const auto dose = q.ask<double>(kAskDose, [](double value) -> Refusal {
    return value > kMaxDailyDose ? doseTooLarge() : kAccept;
  });
  if (!dose) return false;
  inputs.startDose = *dose;

  q.say(kStartHeading);
  const auto weekday = q.ask<int>(kAskWeekday, [](int value) -> Refusal {
    return value >= 1 && value <= kDaysPerWeek ? kAccept : Refusal(kWantWeekday);
  });
  if (!weekday) return false;
  // Asked from 1 but stored from 0: 7 becomes 6.
  inputs.startWeekday = *weekday - 1;

  const auto hour = q.ask<int>(kAskHour, [](int value) -> Refusal {
    if (value < 0) return Refusal(kNegativeHour);
    return value > kLastClockMinute / 60 ? tooLate(u8"часы", kLastClockMinute / 60) : kAccept;
  });
  if (!hour) return false;
  inputs.startHour = *hour;

  const auto minute = q.ask<int>(kAskMinute, [&](int value) -> Refusal {
    if (value < 0) return Refusal(kNegativeMinute);
    // What the hour leaves of the limit: hour 9 takes 540 minutes from it. The hour's own check
    // keeps this from going below zero.
    const int most = kLastClockMinute - *hour * 60;
    return value > most ? tooLate(u8"при этих часах минуты", most) : kAccept;
  });
  if (!minute) return false;
  inputs.startMinute = *minute;

  const auto reduction = q.ask<double>(kAskReduction, anyValue);
  if (!reduction) return false;
  inputs.weeklyReduction = *reduction;

  const auto days = q.ask<int>(kAskDays, anyWhole);
  if (!days) return false;
  inputs.dayBudget = *days;
  return true;
}

}  // namespace taper
