// taper: plans a gradual reduction of a daily dose taken in half tablets and writes
// the moment of every half to table.txt.
#include <cstdio>
#include <string>
#include <string_view>

#include "answer_reader.h"
#include "console.h"
#include "dialogue.h"
#include "report.h"
#include "schedule.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;

void complain(std::u8string_view message, const std::string& detail = {}) {
  std::fputs("taper: ", stderr);
  std::fwrite(message.data(), 1, message.size(), stderr);
  if (!detail.empty()) std::fprintf(stderr, ": %s", detail.c_str());
  std::fputc('\n', stderr);
}

}  // namespace

int main() {
  using namespace taper;

  // The file is emptied before the first question, so an interrupted run leaves no old plan.
  Report report;
  std::string error;
  if (!report.openReport(kReportFileName, error)) {
    complain(u8"не удалось создать table.txt", error);
    return kExitFailure;
  }

  AnswerReader reader(stdin);
  Console console(stdout);
  TaperInputs inputs;
  if (!askTaperInputs(reader, console, inputs)) {
    report.closeReport(error);
    complain(u8"ввод закончился раньше, чем были даны все ответы; план не составлен");
    return kExitFailure;
  }

  report.writeRateBlock(inputs.weeklyReduction);
  const ScheduleEnd end = runSchedule(inputs, report);
  if (!report.closeReport(error)) {
    complain(u8"не удалось записать table.txt", error);
    return kExitFailure;
  }
  switch (end) {
    case ScheduleEnd::kDoseUsedUp:
    case ScheduleEnd::kDaysUsedUp:
      break;
    case ScheduleEnd::kClockLimit:
      complain(u8"план обрезан: следующий приём слишком далеко от начала (больше 2^31 минут)");
      break;
    case ScheduleEnd::kDoseLimit:
      complain(u8"план обрезан: доза выросла больше 720 таблеток в день");
      break;
    case ScheduleEnd::kInvalidStart:
      complain(u8"неверное начальное время или день недели; план не составлен");
      return kExitFailure;
  }
  return kExitOk;
}
