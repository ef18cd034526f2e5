// taper: plans a gradual reduction of a daily dose taken in half tablets and writes
// the moment of every half to table.txt.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "console/ask_loop.h"
#include "console/command_line.h"
#include "console/console.h"
#include "console/input_stream.h"
#include "console/plan_file.h"
#include "engine/answer_reader.h"
#include "engine/plan_notes.h"
#include "engine/report.h"
#include "engine/schedule.h"
#include "platform/platform.h"
#include "text/utf8.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::u8string_view asUtf8(const std::string& text) {
  return {reinterpret_cast<const char8_t*>(text.data()), text.size()};
}

// Where messages go: standard error, unless that is table.txt itself, whose old plan must
// stay byte for byte; then standard output, unless that is too; then nowhere.
std::FILE* messages = stderr;

void complain(std::u8string_view message, const std::string& detail = {}) {
  if (messages == nullptr) return;
  taper::Console errors(messages, taper::formatFor(messages, taper::TextRole::kReader));
  std::u8string line = u8"taper: ";
  line += message;
  if (!detail.empty()) {
    line += u8": ";
    line += asUtf8(detail);
  }
  errors.writeLine(line);
}

// The questions, the closing line: standard output in the dialogue's format, worked out once.
taper::Console& dialogue() {
  static taper::Console console(stdout, taper::formatFor(stdout, taper::TextRole::kDialogue));
  return console;
}

// Help and version go where a reader looks: the terminal's own character set, else UTF-8.
void answerRequest(taper::Request request) {
  taper::Console out(stdout, taper::formatFor(stdout, taper::TextRole::kReader));
  if (request == taper::Request::kVersion) {
    out.writeLine(u8"taper " TAPER_VERSION);
    return;
  }
  for (const std::u8string& line : taper::helpText()) out.writeLine(line);
}

// What running out of memory must leave right, armed step by step as the run goes. Memory
// the program cannot do without ends it with one line, a failure like any other, unless the
// plan is in place already: it stands, and nothing may say otherwise.
class OutOfMemory {
 public:
  /// At the start: memory set aside, given back when memory runs out so that the message
  /// about it can still be put together.
  void armAtStart() {
    // malloc, not a nothrow new: that one throws inside, and with no memory for the
    // exception either it ends the program in std::terminate.
    reserve_ = static_cast<char*>(std::malloc(1 << 16));
    std::set_new_handler(handle);
  }
  /// While `plan` is held: a run without a plan leaves nothing behind. Until `letGo`.
  void guard(taper::PlanFile& plan) { plan_ = &plan; }
  void letGo() { plan_ = nullptr; }
  /// Once the plan is in place: status 0, and in place of the lines about it `note`, short
  /// enough to need no memory (UTF-8 with its line end; none where nothing needs saying).
  void planInPlace(const char* note) {
    note_ = note;
    planInPlace_ = true;
  }

 private:
  [[noreturn]] static void handle();

  char* reserve_ = nullptr;
  taper::PlanFile* plan_ = nullptr;
  bool planInPlace_ = false;
  const char* note_ = nullptr;
} outOfMemory;

void OutOfMemory::handle() {
  std::set_new_handler(nullptr);  // should the message itself find none, no loop
  OutOfMemory& state = outOfMemory;
  if (state.planInPlace_) {
    if (state.note_ != nullptr && messages != nullptr) std::fputs(state.note_, messages);
    std::exit(kExitOk);
  }
  if (state.plan_ != nullptr) state.plan_->abandon();
  if (state.reserve_ != nullptr) {
    std::free(state.reserve_);
    state.reserve_ = nullptr;
    complain(u8"недостаточно памяти");
  } else if (messages != nullptr) {
    // Nothing could be set aside: the line as it stands, which needs no memory (a failed
    // allocation here could not even be thrown).
    std::fputs("taper: недостаточно памяти\n", messages);
  }
  std::exit(kExitFailure);
}

// Messages go to standard error, unless that is `name`'s file itself.
std::FILE* messagesBeside(const char* name) {
  using taper::platform::kStandardError, taper::platform::kStandardOutput;
  using taper::platform::namesRegularFile;
  if (!namesRegularFile(name, kStandardError)) return stderr;
  return namesRegularFile(name, kStandardOutput) ? nullptr : stdout;
}

// The old table.txt's owner or access rules, which a new one could not be given.
void complainNotCarried(const taper::PlanFile& planFile, const std::string& error) {
  complain(u8"не удалось перенести с прежнего table.txt на новый " +
               std::u8string(asUtf8(planFile.notCarried())),
           error + "; записать новый план нельзя, table.txt не изменён");
}

// A link of another user's on the way to table.txt, which a run as root does not follow.
void complainForeignLink(const taper::PlanFile& planFile, std::u8string_view then) {
  complain(u8"в пути к table.txt есть символическая ссылка " +
           std::u8string(asUtf8(planFile.foreignLink())) + u8", принадлежащая пользователю " +
           std::u8string(asUtf8(planFile.foreignLinkOwner())) +
           u8": taper, запущенный от имени root, переходит только по ссылкам, которые принадлежат "
           u8"root или лежат в каталогах, принадлежащих root, куда никто другой не может писать; "
           u8"удалите ссылку или запустите taper от имени этого пользователя" +
           std::u8string(then));
}

// Says in one line what keeps a plan from table.txt, found by `hold` or `begin`: kExitOk
// where nothing does.
int refuseThePlanFile(const taper::PlanFile& planFile, taper::platform::OpenStatus status,
                      const std::string& error) {
  using taper::platform::OpenStatus;
  switch (status) {
    case OpenStatus::kOpened:
      break;
    case OpenStatus::kInUse:
      complain(
          u8"table.txt занят другой программой (возможно, другим запуском taper); "
          u8"дождитесь её завершения");
      return kExitFailure;
    case OpenStatus::kFolderInUse:
      complain(
          u8"в этом каталоге уже работает taper (или каталог заняла другая программа); "
          u8"дождитесь её завершения");
      return kExitFailure;
    case OpenStatus::kNotRegular:
      complain(u8"table.txt — не обычный файл, а канал или сокет; записать в него план нельзя");
      return kExitFailure;
    case OpenStatus::kStrangeLeftover:
      complain(u8"в каталоге есть " + std::u8string(asUtf8(planFile.unfinishedPath())) +
               u8" — не файл, а канал, сокет, устройство или каталог; программа taper такого не "
               u8"оставляет. Удалите его, чтобы записать план");
      return kExitFailure;
    case OpenStatus::kFailed:
      complain(u8"не удалось открыть table.txt для записи", error);
      return kExitFailure;
    case OpenStatus::kProtected:
      complain(
          u8"table.txt защищён от изменений (атрибут «только добавление» или «неизменяемый», "
          u8"chattr +a или +i); снимите защиту, чтобы записать новый план");
      return kExitFailure;
    case OpenStatus::kProtectedFolder:
      complain(
          u8"каталог с table.txt защищён от изменений (атрибут «только добавление» или "
          u8"«неизменяемый», chattr +a или +i): заменить в нём table.txt нельзя; снимите защиту с "
          u8"каталога, чтобы записать новый план");
      return kExitFailure;
    case OpenStatus::kNotCarried:
      complainNotCarried(planFile, error);
      return kExitFailure;
    case OpenStatus::kForeignLink:
      complainForeignLink(planFile, u8"");
      return kExitFailure;
  }
  // The questions, the answers and the messages must never be the plan.
  using taper::platform::kStandardError, taper::platform::kStandardInput,
      taper::platform::kStandardOutput;
  if (planFile.isStream(kStandardInput)) {
    complain(u8"ответы читаются из самого table.txt; подайте их из другого файла");
    return kExitFailure;
  }
  if (planFile.isStream(kStandardOutput) || planFile.isStream(kStandardError)) {
    complain(u8"вывод программы направлен в сам table.txt; перенаправьте его в другой файл");
    return kExitFailure;
  }
  return kExitOk;
}

// The lines on standard error about a plan written whole; should memory be too short to
// build them, their short form.
void tellWhatThePlanIs(const taper::TaperInputs& inputs, const taper::PlanSummary& plan) {
  outOfMemory.planInPlace(taper::shortPlanWarning(inputs, plan));
  for (const std::u8string& line : taper::planWarnings(inputs, plan)) complain(line);
}

// On a terminal, where the plan is, what it holds and how it ended: the only sign that it
// was written.
void tellWhereThePlanIs(const taper::TaperInputs& inputs, const taper::PlanSummary& plan) {
  using namespace taper;
  if (platform::outputKindOf(stdout) == platform::OutputKind::kPipeOrFile) return;
  // The folder's name as it is, but for what would act on the terminal.
  const std::u8string path = utf8::printable(platform::fullPath(kReportFileName));
  dialogue().writeLine(closingLine(path, inputs, plan));
}

int askAndPlan(taper::AnswerReader& reader);
int planWith(taper::PlanFile& planFile, taper::AnswerReader& reader);

int run(int argc, char** argv, taper::AnswerReader& reader) {
  using namespace taper;
  // Decided before the folder is held: a mistyped option leaves no trace.
  const CommandLine commandLine =
      parseCommandLine({argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)});
  switch (commandLine.request) {
    case Request::kRun:
      break;  // below
    case Request::kHelp:
    case Request::kVersion:
      // The text is all that was asked for: where it could not be written, that is a failure.
      errno = 0;
      answerRequest(commandLine.request);
      if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        complain(u8"не удалось записать в стандартный вывод",
                 platform::describe({errno != 0 ? errno : EIO}));
        return kExitFailure;
      }
      return kExitOk;
    case Request::kUnknown: {
      std::u8string line = u8"неизвестный параметр «";
      line += printableArgument(commandLine.unknown);
      line += u8"»; справка: taper --help";
      complain(line);
      return kExitUsage;
    }
  }

  return askAndPlan(reader);
}

// The questions, then the plan in table.txt. An exit status.
int askAndPlan(taper::AnswerReader& reader) {
  using namespace taper;
  // Looked at before the first question, so that a plan that cannot be written is refused
  // at once, and the folder held from then on; table.txt itself is left as it is until the
  // whole plan replaces it.
  PlanFile planFile(kReportFileName);
  outOfMemory.guard(planFile);
  struct LetGo {
    ~LetGo() { outOfMemory.letGo(); }
  } letGo;
  const int status = planWith(planFile, reader);
  // Whatever ended the run, nothing of it is left behind unsaid.
  planFile.abandon();
  for (std::size_t left = 0; left < planFile.leftCount(); ++left) {
    complain(
        u8"не удалось удалить временный файл " + std::u8string(asUtf8(planFile.leftBehind(left))),
        platform::describe(planFile.whyLeft(left)) + "; удалите его сами");
  }
  return status;
}

// The questions and the plan into `planFile`. An exit status.
int planWith(taper::PlanFile& planFile, taper::AnswerReader& reader) {
  using namespace taper;
  std::string error;
  messages = messagesBeside(kReportFileName);
  if (const int refused = refuseThePlanFile(planFile, planFile.hold(error), error);
      refused != kExitOk) {
    return refused;
  }

  TaperInputs inputs;
  // A person typing at a terminal hears of a likely typo before the next question; answers
  // piped in are told of at the end, with the plan.
  using platform::OutputKind, platform::outputKindOf;
  const bool typedAtATerminal = outputKindOf(stdin) != OutputKind::kPipeOrFile &&
                                outputKindOf(stdout) != OutputKind::kPipeOrFile;
  if (!askTaperInputs(reader, dialogue(), inputs, typedAtATerminal)) {
    complain(u8"ввод закончился раньше, чем были даны все ответы; план не составлен");
    return kExitFailure;
  }

  // The answers may have taken minutes, in which table.txt may have been moved, deleted or
  // saved over by an editor: the plan goes to what is called table.txt now.
  messages = messagesBeside(kReportFileName);
  if (const int refused = refuseThePlanFile(planFile, planFile.begin(error), error);
      refused != kExitOk) {
    return refused;
  }
  Report report(planFile);
  const PlanSummary plan = runSchedule(inputs, report);
  report.flush();
  if (!planFile.finish(error)) {
    if (!planFile.notCarried().empty()) {
      complainNotCarried(planFile, error);
    } else if (!planFile.foreignLink().empty()) {
      complainForeignLink(planFile, u8"; план не записан, table.txt не изменён");
    } else if (planFile.placed()) {
      complain(u8"план записан в table.txt, но изменение каталога не удалось сохранить на диск",
               error + "; если вскоре пропадёт питание, в table.txt может оказаться прежний план");
      // The plan stands all the same: what its file does not say is said too.
      for (const std::u8string& line : planWarnings(inputs, plan)) complain(line);
    } else {
      complain(u8"не удалось записать table.txt", error + "; план не записан");
    }
    return kExitFailure;
  }
  tellWhatThePlanIs(inputs, plan);
  tellWhereThePlanIs(inputs, plan);
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  outOfMemory.armAtStart();
  if (!taper::platform::prepareProcess()) return kExitFailure;
  taper::InputStream input(stdin);
  taper::AnswerReader reader(input);
  const int status = run(argc, argv, reader);
  // A window opened for this run alone closes with it: let its last message be read.
  taper::platform::keepWindowUntilEnter(u8"Нажмите Enter, чтобы закрыть окно.");
  return status;
}
