#include "dialogue.h"

#include <cmath>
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
constexpr std::u8string_view kOutOfRange = u8"Число вне допустимого диапазона.";
constexpr std::u8string_view kTooLong = u8"Слишком длинный ответ.";
constexpr std::u8string_view kWantWeekday = u8"Нужно число от 1 до 7.";
constexpr std::u8string_view kNegativeHour = u8"Часы не могут быть отрицательными.";
constexpr std::u8string_view kNegativeMinute = u8"Минуты не могут быть отрицательными.";
constexpr std::u8string_view kTooLate = u8"Слишком позднее время начала.";

// Why an answer is refused, or nullopt when it can be used.
using Refusal = std::optional<std::u8string_view>;
constexpr Refusal kAccept = std::nullopt;

bool endsCleanly(int next) {
  return next == EOF || next == ' ' || next == '\t' || next == '\n' || next == '\v' ||
         next == '\f' || next == '\r';
}

Refusal refusalOf(const Answer<int>& answer) {
  if (answer.status == ReadStatus::kTooLong) return kTooLong;
  if (answer.status == ReadStatus::kOutOfRange) return kOutOfRange;
  if (answer.status != ReadStatus::kOk || !endsCleanly(answer.next)) return kWantWhole;
  return kAccept;
}

Refusal refusalOf(const Answer<double>& answer) {
  if (answer.status == ReadStatus::kTooLong) return kTooLong;
  if (answer.next == ',') return kWantPoint;
  if (answer.status != ReadStatus::kOk || !endsCleanly(answer.next)) return kWantReal;
  if (!std::isfinite(answer.value)) return kOutOfRange;
  return kAccept;
}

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
      if (!refusal) refusal = check(answer.value);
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

std::u8string_view doseTooLarge() {
  static const std::u8string text = u8"Доза не может быть больше " + decimalText(kMaxDailyDose) +
                                    u8" таблеток в день: приёмы были бы чаще раза в минуту.";
  return text;
}

Refusal anyValue(double) { return kAccept; }
Refusal anyWhole(int) { return kAccept; }

}  // namespace

bool askTaperInputs(AnswerReader& reader, Console& console, TaperInputs& inputs) {
  Questioner q(reader, console);

  const auto dose = q.ask<double>(kAskDose, [](double value) -> Refusal {
    return value > kMaxDailyDose ? Refusal(doseTooLarge()) : kAccept;
  });
  if (!dose) return false;
  inputs.startDose = *dose;

  q.say(kStartHeading);
  const auto weekday = q.ask<int>(kAskWeekday, [](int value) -> Refusal {
    return value >= 1 && value <= kDaysPerWeek ? kAccept : Refusal(kWantWeekday);
  });
  if (!weekday) return false;
  inputs.startWeekday = *weekday - 1;

  const auto hour = q.ask<int>(kAskHour, [](int value) -> Refusal {
    if (value < 0) return kNegativeHour;
    return value > kLastClockMinute / 60 ? Refusal(kTooLate) : kAccept;
  });
  if (!hour) return false;
  inputs.startHour = *hour;

  const auto minute = q.ask<int>(kAskMinute, [&](int value) -> Refusal {
    if (value < 0) return kNegativeMinute;
    return value > kLastClockMinute - *hour * 60 ? Refusal(kTooLate) : kAccept;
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
