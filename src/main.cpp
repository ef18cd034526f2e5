// taper: plans a gradual reduction of a daily dose taken in half tablets and writes
// the moment of every half to table.txt.
#include <bit>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "answer_reader.h"
#include "command_line.h"
#include "console.h"
#include "dialogue.h"
#include "number_format.h"
#include "report.h"
#include "schedule.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void complain(std::u8string_view message, const std::string& detail = {}) {
  taper::Console errors(stderr, taper::formatFor(stderr, /*forErrors=*/true));
  std::u8string line = u8"taper: ";
  line += message;
  if (!detail.empty()) {
    line += u8": ";
    line += taper::systemText(detail);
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
  delete[] memoryForTheMessage;
  memoryForTheMessage = nullptr;
  std::set_new_handler(nullptr);  // should the message itself find none, no loop
  complain(u8"недостаточно памяти");
  std::exit(kExitFailure);
}

int run(int argc, char** argv) {
  using namespace taper;
  // Before any file is opened: a closed standard output must not become table.txt.
  if (!prepareStandardStreams()) return kExitFailure;
  // Only the character set and the system's messages follow the environment: numbers stay
  // in the classic locale.
  std::setlocale(LC_CTYPE, "");
#ifdef LC_MESSAGES
  std::setlocale(LC_MESSAGES, "");
#endif
#ifdef SIGXFSZ
  // A file-size limit then fails the write (EFBIG), which is reported, instead of killing
  // the run midway through the plan.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
  // Line ends are written explicitly; a text-mode stream would add a second CR.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif

  // Decided before table.txt is touched: a mistyped option must not empty the old plan.
  const CommandLine commandLine =
      parseCommandLine({argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)});
  switch (commandLine.request) {
    case Request::kRun:
      break;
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

  // Opened before the first question, so that a file that cannot be written is refused at
  // once; emptied only after the last answer, so that a run given up keeps the old plan.
  Report report;
  std::string error;
  switch (report.openReport(kReportFileName, error)) {
    case OpenStatus::kOpened:
      break;
    case OpenStatus::kInUse:
      complain(u8"table.txt занят: с ним работает другой запуск taper; дождитесь его конца");
      return kExitFailure;
    case OpenStatus::kFailed:
      complain(u8"не удалось открыть table.txt для записи", error);
      return kExitFailure;
  }

  AnswerReader reader(stdin);
  Console console(stdout, formatFor(stdout, /*forErrors=*/false));
  TaperInputs inputs;
  if (!askTaperInputs(reader, console, inputs)) {
    report.closeReport(error);
    complain(u8"ввод закончился раньше, чем были даны все ответы; план не составлен");
    return kExitFailure;
  }

  report.clearOldPlan();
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
    case ScheduleEnd::kReportFailed:  // closeReport has reported it
      return kExitFailure;
    case ScheduleEnd::kClockLimit:
      complain(u8"план обрезан: следующий приём слишком далеко от начала (больше 2^" +
               decimalText(std::bit_width(static_cast<unsigned>(kLastClockMinute))) + u8" минут)");
      break;
    case ScheduleEnd::kDoseLimit:
      complain(u8"план обрезан: доза выросла больше " + decimalText(kMaxDailyDose) +
               u8" таблеток в день");
      break;
    case ScheduleEnd::kInvalidStart:
      complain(u8"неверное начальное время или день недели; план не составлен");
      return kExitFailure;
  }
  return kExitOk;
}
}  // namespace

int main(int argc, char** argv) {
  memoryForTheMessage = new (std::nothrow) char[1 << 16];
  std::set_new_handler(outOfMemory);
  return run(argc, argv);
}
