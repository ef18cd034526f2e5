// taper: plans a gradual reduction of a daily dose taken in half tablets and writes
// the moment of every half to table.txt.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "answer_reader.h"
#include "command_line.h"
#include "console.h"
#include "decimal_text.h"
#include "dialogue.h"
#include "platform.h"
#include "report.h"
#include "schedule.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::u8string_view utf8(const std::string& text) {
  return {reinterpret_cast<const char8_t*>(text.data()), text.size()};
}

void complain(std::u8string_view message, const std::string& detail = {}) {
  taper::Console errors(stderr, taper::formatFor(stderr, /*forErrors=*/true));
  std::u8string line = u8"taper: ";
  line += message;
  if (!detail.empty()) {
    line += u8": ";
    line += utf8(detail);
  }
  errors.writeLine(line);
}

// Help and version go where a reader looks: the terminal's own character set, else UTF-8.
void answerRequest(taper::Request request) {
  taper::Console out(stdout, taper::formatFor(stdout, /*forErrors=*/true));
  if (request == taper::Request::kVersion) {
    out.writeLine(u8"taper " TAPER_VERSION);
    return;
  }
  for (std::u8string_view line : taper::helpText()) out.writeLine(line);
}

// Set aside at the start and given back when memory runs out, so that the message about
// it can still be put together.
char* memoryForTheMessage = nullptr;

// Memory the program cannot do without: one line, and a failure like any other.
[[noreturn]] void outOfMemory() {
  std::set_new_handler(nullptr);  // should the message itself find none, no loop
  if (memoryForTheMessage != nullptr) {
    std::free(memoryForTheMessage);
    memoryForTheMessage = nullptr;
    complain(u8"недостаточно памяти");
  } else {
    // Nothing could be set aside: the line as it stands, which needs no memory (a failed
    // allocation here could not even be thrown).
    std::fputs("taper: недостаточно памяти\n", stderr);
  }
  std::exit(kExitFailure);
}

// Opens table.txt and holds it (again, when it is called a second time: the held file
// is let go as it is). kExitOk, or the failure, already reported.
int holdThePlanFile(taper::Report& report) {
  using taper::OpenStatus;
  std::string error;
  switch (report.openReport(taper::kReportFileName, error)) {
    case OpenStatus::kOpened:
      break;
    case OpenStatus::kInUse:
      complain(
          u8"table.txt занят другой программой (возможно, другим запуском taper); "
          u8"дождитесь её конца");
      return kExitFailure;
    case OpenStatus::kNotRegular:
      complain(u8"table.txt - не обычный файл (канал или сокет); план в него не записать");
      return kExitFailure;
    case OpenStatus::kFailed:
      complain(u8"не удалось открыть table.txt для записи", error);
      return kExitFailure;
  }
  // The questions and messages must never land in the plan.
  if (report.isWrittenBy(1) || report.isWrittenBy(2)) {
    complain(u8"вывод программы направлен в сам table.txt; направьте его в другой файл");
    return kExitFailure;
  }
  return kExitOk;
}

// What a plan written whole but cut short says on standard error; empty for one that ended
// as planned.
std::u8string cutShortNote(taper::ScheduleEnd end) {
  using taper::ScheduleEnd;
  switch (end) {
    case ScheduleEnd::kDoseUsedUp:
    case ScheduleEnd::kDaysUsedUp:
    case ScheduleEnd::kReportFailed:  // not written whole: closing the report says so
      return {};
    case ScheduleEnd::kClockLimit:
      return u8"план обрезан: следующий приём слишком далеко от начала (больше 2^" +
             taper::decimalText(std::bit_width(static_cast<unsigned>(taper::kLastClockMinute))) +
             u8" минут)";
    case ScheduleEnd::kDoseLimit:
      return u8"план обрезан: доза выросла больше " + taper::decimalText(taper::kMaxDailyDose) +
             u8" таблеток в день";
  }
  return {};
}

// On a terminal, where the plan is and what it holds: the only sign that it was written.
void tellWhereThePlanIs(const taper::PlanSummary& plan) {
  using namespace taper;
  if (platform::sinkOf(stdout) == Sink::kPipeOrFile) return;
  Console out(stdout, formatFor(stdout, /*forErrors=*/false));
  out.writeLine(u8"План записан в " + std::u8string(utf8(platform::fullPath(kReportFileName))) +
                u8" (половинок: " + decimalText(plan.halves) + u8", дней с приёмом: " +
                decimalText(plan.daysWithAHalf) + u8").");
}

int askAndPlan(taper::AnswerReader& reader);

int run(int argc, char** argv, taper::AnswerReader& reader) {
  using namespace taper;
  // Decided before table.txt is touched: a mistyped option must not empty the old plan.
  const CommandLine commandLine =
      parseCommandLine({argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)});
  switch (commandLine.request) {
    case Request::kRun:
      break;  // below
    case Request::kHelp:
    case Request::kVersion:
      answerRequest(commandLine.request);
      return kExitOk;
    case Request::kUnknown: {
      std::u8string line = u8"неизвестный параметр \"";
      line += printableArgument(commandLine.unknown);
      line += u8"\"; справка: taper --help";
      complain(line);
      return kExitUsage;
    }
  }

  return askAndPlan(reader);
}

// The questions, then the plan in table.txt. An exit status.
int askAndPlan(taper::AnswerReader& reader) {
  using namespace taper;
  // Opened before the first question, so that a file that cannot be written is refused at
  // once; emptied only after the last answer, so that a run given up keeps the old plan.
  Report report;
  if (const int refused = holdThePlanFile(report); refused != kExitOk) return refused;

  Console console(stdout, formatFor(stdout, /*forErrors=*/false));
  TaperInputs inputs;
  if (!askTaperInputs(reader, console, inputs)) {
    complain(u8"ввод закончился раньше, чем были даны все ответы; план не составлен");
    return kExitFailure;
  }

  // The answers may have taken minutes, in which table.txt may have been moved, deleted or
  // saved over by an editor: the plan goes to what is called table.txt now.
  if (!report.isNamed(kReportFileName)) {
    if (const int refused = holdThePlanFile(report); refused != kExitOk) return refused;
  }
  report.clearOldPlan();
  const PlanSummary plan = runSchedule(inputs, report);
  // Any failed write is reported here, so what follows is a plan written whole.
  if (std::string error; !report.closeReport(error)) {
    complain(u8"не удалось записать table.txt", error + "; план не записан");
    return kExitFailure;
  }
  if (const std::u8string note = cutShortNote(plan.end); !note.empty()) complain(note);
  tellWhereThePlanIs(plan);
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  // malloc, not a nothrow new: that one throws inside, and with no memory for the
  // exception either it ends the program in std::terminate.
  memoryForTheMessage = static_cast<char*>(std::malloc(1 << 16));
  std::set_new_handler(outOfMemory);
  if (!taper::platform::prepareProcess()) return kExitFailure;
  taper::AnswerReader reader(stdin);
  const int status = run(argc, argv, reader);
  // A window opened for this run alone closes with it: let its last message be read.
  if (taper::waitsBeforeTheWindowCloses(taper::platform::consoleProcessCount(),
                                        taper::platform::inputIsConsole())) {
    taper::Console(stdout, taper::formatFor(stdout, /*forErrors=*/false))
        .writeLine(u8"Нажмите Enter, чтобы закрыть окно.");
    reader.waitForLine();
  }
  return status;
}
