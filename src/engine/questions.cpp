// The table of questions: the console's texts and each answer's own limits.
#include "engine/questions.h"

#include <cassert>
#include <iterator>

#include "text/decimal_text.h"

namespace taper {
namespace {

// An empty Refusal means the answer can be used; a check that refuses returns the sentence to show
// instead.
constexpr Refusal kAccept = std::nullopt;

// A negative reduction passes too: the plan then grows until the schedule stops it above
// kMaxDailyDose.
Refusal anyReal(double, const TaperInputs&) { return kAccept; }
// Zero or fewer days need no refusal, as the schedule counts a budget below 1 as 1.
Refusal anyWhole(int, const TaperInputs&) { return kAccept; }

// Only the upper end is refused. A dose of zero or less passes and gives a plan without a half,
// since the schedule's loop runs only while the dose is above zero.
Refusal checkDose(double value, const TaperInputs&) {
  if (!(value > kMaxDailyDose)) return kAccept;
  return u8"Доза не может быть больше " + decimalText(kMaxDailyDose) +
         u8" таблеток в день: приёмы были бы чаще раза в минуту.";
}

// Checks the number as typed, 1 ... 7, not as kept: with the row's typedFrom of 1, a typed 7 is
// kept as 6.
Refusal checkWeekday(int value, const TaperInputs&) {
  if (value >= 1 && value <= kDaysPerWeek) return kAccept;
  return u8"Нужно число от 1 до 7.";
}

// The start lies at most kLastClockMinute minutes after midnight of the start day.
Refusal tooLate(std::u8string_view what, long long most) {
  return u8"Слишком позднее время начала: " + std::u8string(what) + u8" не могут быть больше " +
         decimalText(most) + u8".";
}

// Hours past 23 are accepted and move the start to a later day. The limit is rounded down to whole
// hours, so an accepted hour always leaves checkMinute a limit of zero or more.
Refusal checkHour(int value, const TaperInputs&) {
  if (value < 0) return u8"Часы не могут быть отрицательными.";
  return value > kLastClockMinute / 60 ? tooLate(u8"часы", kLastClockMinute / 60) : kAccept;
}

// Reads the hour already kept in the inputs, so the hour must be answered and checked first; a
// later change of hour makes this result stale. Minutes past 59 are accepted: hour 8 with 90
// minutes starts at minute 570, which is 09:30.
Refusal checkMinute(int value, const TaperInputs& inputs) {
  if (value < 0) return u8"Минуты не могут быть отрицательными.";
  const int most = kLastClockMinute - inputs.startHour * 60;
  return value > most ? tooLate(u8"при этих часах минуты", most) : kAccept;
}

constexpr std::u8string_view kStart = u8"Начало";

// rowOf indexes this table by the enum's value, so rows stand in the enum's order. Fields a row
// leaves out keep the defaults of QuestionRow, such as "next" for enterKey.
constexpr QuestionRow kTable[] = {
    {.question = Question::kDose,
     .key = "dose",
     .text = u8"Введите начальную дозу(кол-во таблеток):",
     .label = u8"Сколько таблеток в сутки в начале плана?",
     .heading = {},
     .name = u8"Начальная доза",
     .unit = u8"табл. в сутки",
     .real = &TaperInputs::startDose,
     .whole = nullptr,
     .typedFrom = 0,
     .checkReal = checkDose,
     .checkWhole = nullptr},
    {.question = Question::kWeekday,
     .key = "weekday",
     .text = u8"день недели (1=понедельник ... 7=воскресенье):",
     .label = u8"В какой день недели первая половинка? (1 — пн … 7 — вс)",
     .heading = u8"Введите начальное время отсчёта:",
     .name = kStart,
     .unit = {},
     .real = nullptr,
     .whole = &TaperInputs::startWeekday,
     .typedFrom = 1,
     .checkReal = nullptr,
     .checkWhole = checkWeekday},
    {.question = Question::kHour,
     .key = "hour",
     .text = u8"часы:",
     .label = u8"В котором часу первая половинка?",
     .heading = {},
     .name = kStart,
     .unit = {},
     .real = nullptr,
     .whole = &TaperInputs::startHour,
     .typedFrom = 0,
     .checkReal = nullptr,
     .checkWhole = checkHour},
    {.question = Question::kMinute,
     .key = "min",
     .text = u8"минуты:",
     .label = u8"Минуты первой половинки",
     .heading = {},
     .name = kStart,
     .unit = {},
     .real = nullptr,
     .whole = &TaperInputs::startMinute,
     .typedFrom = 0,
     .checkReal = nullptr,
     .checkWhole = checkMinute},
    {.question = Question::kReduction,
     .key = "cut",
     .text = u8"Какая часть таблетки убавляется за неделю:",
     .label = u8"На сколько таблеток в сутки снижать дозу за неделю?",
     .heading = {},
     .name = u8"Снижение",
     .unit = u8"табл. в сутки за неделю",
     .real = &TaperInputs::weeklyReduction,
     .whole = nullptr,
     .typedFrom = 0,
     .checkReal = anyReal,
     .checkWhole = nullptr},
    {.question = Question::kDays,
     .key = "days",
     .text = u8"На сколько дней считать:",
     .label = u8"На сколько дней приёма составить план?",
     .heading = {},
     .name = u8"Дней в плане",
     .unit = {},
     .real = nullptr,
     .whole = &TaperInputs::dayBudget,
     .typedFrom = 0,
     .checkReal = nullptr,
     .checkWhole = anyWhole,
     .endsTheLine = true,
     .enterKey = "go"},
};

// Every question has its row, in the order of the enum, of one kind only, with all it needs.
constexpr bool wellFormed() {
  // Comes first, so that the loop below never indexes past the table.
  if (std::size(kTable) != kQuestionCount) return false;
  for (std::size_t i = 0; i < kQuestionCount; ++i) {
    const QuestionRow& row = kTable[i];
    const bool real = row.real != nullptr && row.checkReal != nullptr && !row.unit.empty() &&
                      row.whole == nullptr && row.checkWhole == nullptr;
    const bool whole = row.whole != nullptr && row.checkWhole != nullptr && row.unit.empty() &&
                       row.real == nullptr && row.checkReal == nullptr;
    // A row cannot be both real and whole, so equal flags mean it is neither: a pointer missing,
    // kinds mixed, or a unit that does not suit the kind.
    if (row.question != kQuestions[i] || (real == whole) || row.key.empty() || row.text.empty() ||
        row.label.empty() || row.name.empty() || (row.enterKey != "next" && row.enterKey != "go") ||
        (row.linkDefault && row.linkDefault->empty())) {
      return false;
    }
    // Compares each key with those of earlier rows, which covers every pair once; a shared key
    // would make an answer in the page's address ambiguous.
    for (std::size_t j = 0; j < i; ++j) {
      if (kTable[j].key == row.key) return false;
    }
  }
  return true;
}
static_assert(wellFormed(), "a row for each question, in order, each of one kind");

}  // namespace

const QuestionRow& rowOf(Question question) {
  // kCount would index one past the last row.
  assert(question != Question::kCount);
  return kTable[static_cast<std::size_t>(question)];
}

}  // namespace taper
