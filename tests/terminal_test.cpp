// The program on a pseudo-terminal, answered one question at a time as a person would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "answers.h"
#include "child.h"
#include "slurp.h"

namespace {

namespace fs = std::filesystem;

using taper::testing::Answers;
using taper::testing::answers;
using taper::testing::slurp;

// The answers typed ahead on one line, as a quick typist does, without the Enter.
std::string typedAhead(const Answers& given) {
  std::string line = taper::testing::consoleLine(given);
  line.pop_back();
  return line;
}

// The program started on a terminal in `workDir` with the environment's locale set to `lang`.
// `command` runs it (by default the program itself; for taper.exe, Wine with the program).
class TerminalSession {
 public:
  TerminalSession(const fs::path& workDir, const char* lang,
                  std::vector<std::string> command = {TAPER_PROGRAM})
      : stepSeconds_(command.size() > 1 ? kWineStepSeconds : kStepSeconds) {
    fs::remove_all(workDir);
    fs::create_directories(workDir);
    // Wide enough that no line of the program's wraps, as a console would wrap it.
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 400;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // What the program writes reaches the screen unchanged (no CR added) and typing
      // is not echoed, so the screen holds the program's bytes only. Control keys reach
      // the program as keys (Ctrl+Z ends a console's input), not as signals.
      termios t{};
      tcgetattr(STDIN_FILENO, &t);
      t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ISIG);
      t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // Enter reaches a console as typed
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
      if (chdir(workDir.c_str()) != 0) _exit(126);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      unsetenv("LANGUAGE");
      if (*lang != '\0') {
        setenv("LANG", lang, 1);
      } else {
        unsetenv("LANG");  // no locale at all, as in many SSH and container sessions
      }
      std::vector<char*> argv;
      for (std::string& word : command) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }

  ~TerminalSession() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0; }

  /// Reads until the screen ends with `tail`; false if the program stops or goes quiet
  /// for long (a guard against a hang, not a measure of speed).
  bool waitFor(const std::string& tail) {
    while (!endsWith(tail)) {
      if (!readSome()) return false;
    }
    return true;
  }

  /// Reads until `text` appears after what an earlier call found; false as for waitFor.
  bool waitForNext(const std::string& text) {
    for (;;) {
      const auto found = screen_.find(text, seen_);
      if (found != std::string::npos) {
        seen_ = found + text.size();
        return true;
      }
      if (!readSome()) return false;
    }
  }

  /// Types `line` and the Enter key: a line feed on a Unix terminal, a carriage return
  /// where a console reads keys.
  void type(const std::string& line, const char* enter = "\n") {
    const std::string bytes = line + enter;
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  /// Reads to the end and returns the exit status; a program still running then (waiting
  /// for an answer nobody gives) is killed, and the status is kKilledAtTheLimit.
  int finish() {
    while (readSome()) {
    }
    waited_ = true;
    if (quiet_) {
      // Silent and still there: it waits for what the test will not give.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      return taper::testing::kKilledAtTheLimit;
    }
    return taper::testing::waitFor(pid_, stepSeconds_);
  }

  const std::string& screen() const { return screen_; }

  /// True while the program has not ended.
  bool running() {
    int status = 0;
    return waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  bool endsWith(const std::string& tail) const {
    return screen_.size() >= tail.size() &&
           screen_.compare(screen_.size() - tail.size(), tail.size(), tail) == 0;
  }

  // A step's limit, far above what any step takes: the program says what comes next within it
  // or the step fails (a program that ended says so at once: its terminal closes). Wine, which
  // may start its server or draw its console on the way, is given longer.
  static constexpr int kStepSeconds = 10;
  static constexpr int kWineStepSeconds = 60;

  bool readSome() {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, stepSeconds_ * 1000) <= 0) {
      quiet_ = true;
      return false;
    }
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;  // EIO once the program has closed the terminal
    screen_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int stepSeconds_;
  bool quiet_ = false;  // it went quiet for a step's limit, still running
  pid_t pid_ = -1;
  int master_ = -1;
  std::size_t seen_ = 0;  // how far waitForNext has looked
  bool waited_ = false;
  std::string screen_;
};

const std::string kDose = "Введите начальную дозу(кол-во таблеток):\n";
const std::string kStart = "Введите начальное время отсчёта:\n";
const std::string kWeekday = "день недели (1=понедельник ... 7=воскресенье):\n";
const std::string kHour = "часы:\n";
const std::string kMinute = "минуты:\n";
const std::string kReduction = "Какая часть таблетки убавляется за неделю:\n";
const std::string kDays = "На сколько дней считать:\n";

fs::path workDir(const char* name) { return fs::path(TAPER_WORK_DIR) / name; }

const fs::path kGoldenTable = fs::path(TAPER_GOLDEN_DIR) / "two-tablets-one-per-line" / "table.txt";

// The last line on a terminal: where the plan went, what it holds and how it ended (the
// golden case: 11 halves on 3 days, all 3 days asked for).
std::string planWritten(const char* dir,
                        const std::string& holds = "половинок: 11, дней с приёмом: 3",
                        const std::string& ending =
                            "рассчитаны все заданные дни (3); ночью, с 23:00 до 07:00, — 2 "
                            "половинки из 11") {
  return "План записан в " + (workDir(dir) / "table.txt").string() + " (" + holds + "); " + ending +
         ".\n";
}

TEST(Terminal, Utf8QuestionsAnsweredOneByOne) {
  TerminalSession s(workDir("utf8"), "C.UTF-8");
  ASSERT_TRUE(s.started());
  const Answers given = answers();
  const std::pair<std::string, const char*> steps[] = {{kDose, "dose"},     {kWeekday, "weekday"},
                                                       {kHour, "hour"},     {kMinute, "min"},
                                                       {kReduction, "cut"}, {kDays, "days"}};
  for (const auto& [question, key] : steps) {
    ASSERT_TRUE(s.waitFor(question)) << "screen so far:\n" << s.screen();
    s.type(given.at(key));
  }
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(s.screen(),
            kDose + kStart + kWeekday + kHour + kMinute + kReduction + kDays + planWritten("utf8"));
  EXPECT_EQ(s.screen().find('\r'), std::string::npos);
  EXPECT_EQ(slurp(workDir("utf8") / "table.txt"), slurp(kGoldenTable));
}

// The closing line names any folder whole: on a KOI8-R terminal, a letter of the folder's
// that KOI8-R lacks is shown as '?', and the rest of the line follows it; what would act on
// the screen (an escape sequence that sets the window's title, a bell) is shown as bytes.
TEST(Terminal, ClosingLineWholeWhateverTheFolderIsCalled) {
  const fs::path locales = workDir("locales");
  fs::create_directories(locales);
  const std::string make =
      "localedef -i ru_RU -f KOI8-R '" + (locales / "ru_RU.KOI8-R").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << "Debian's locales package builds the locale";
  setenv("LOCPATH", locales.c_str(), 1);
  const char* const folder = "caf\u00e9 \x1b]0;title\x07";
  TerminalSession s(workDir(folder), "ru_RU.KOI8-R");
  unsetenv("LOCPATH");
  ASSERT_TRUE(s.started());
  s.type(typedAhead(answers()));
  EXPECT_EQ(s.finish(), 0);
  const std::string expected =
      "План записан в " + (workDir("caf? \\x1B]0;title\\x07") / "table.txt").string() +
      " (половинок: 11, дней с приёмом: 3); рассчитаны все заданные дни (3); ночью, с 23:00 до "
      "07:00, - 2 половинки из 11.\n";
  iconv_t toKoi8 = iconv_open("KOI8-R", "UTF-8");
  ASSERT_NE(toKoi8, reinterpret_cast<iconv_t>(-1));
  std::string koi8(expected.size(), '\0');
  char* in = const_cast<char*>(expected.data());
  char* out = koi8.data();
  std::size_t inLeft = expected.size(), outLeft = koi8.size();
  ASSERT_NE(iconv(toKoi8, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
  iconv_close(toKoi8);
  koi8.resize(koi8.size() - outLeft);
  ASSERT_TRUE(s.screen().ends_with(koi8)) << s.screen();
  EXPECT_EQ(slurp(workDir(folder) / "table.txt"), slurp(kGoldenTable));

  // On a UTF-8 terminal, a name that would reorder or break the line is shown escaped.
  const char* const reordering = "plan\u202Etxt.exe\u2028x";
  TerminalSession utf8(workDir(reordering), "C.UTF-8");
  ASSERT_TRUE(utf8.started());
  utf8.type(typedAhead(answers()));
  EXPECT_EQ(utf8.finish(), 0);
  EXPECT_TRUE(utf8.screen().ends_with(planWritten("plan\\xE2\\x80\\xAEtxt.exe\\xE2\\x80\\xA8x")))
      << utf8.screen();
}

// A comma too many and a word after the number are refused, and the comma of a fraction taken.
TEST(Terminal, CommaAndWordsAnsweredReadably) {
  TerminalSession s(workDir("comma"), "C.UTF-8");
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.waitFor(kDose));
  s.type("2,5,1");
  const std::string comma =
      "Число пишется с одной точкой или запятой между цифрами, например 1.5 или 1,5.\n";
  ASSERT_TRUE(s.waitFor(comma + kDose)) << "screen so far:\n" << s.screen();
  s.type("2 таблетки");
  const std::string word = "В строке должны быть только числа, без слов и других знаков.\n";
  ASSERT_TRUE(s.waitFor(word + kDose)) << "screen so far:\n" << s.screen();
  s.type("2,0");
  const Answers given = answers({{"cut", "0,25"}});
  for (const char* key : {"weekday", "hour", "min", "cut", "days"}) {
    ASSERT_TRUE(s.waitFor(":\n"));
    s.type(given.at(key));
  }
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(s.screen(), kDose + comma + kDose + word + kDose + kStart + kWeekday + kHour + kMinute +
                            kReduction + kDays + planWritten("comma"));
  EXPECT_EQ(slurp(workDir("comma") / "table.txt"), slurp(kGoldenTable));
}

// No locale at all, or one whose character set has no Russian letters: UTF-8 with line feeds,
// and a directory's Russian name in the closing line as it is.
TEST(Terminal, LocaleWithoutRussianFallsBackToUtf8) {
  for (const char* lang : {"C", "POSIX", ""}) {
    SCOPED_TRACE(lang);
    TerminalSession s(workDir("без-локали"), lang);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.waitFor(kDose)) << s.screen();
    s.type(typedAhead(answers()));
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.screen(), kDose + kStart + kWeekday + kHour + kMinute + kReduction + kDays +
                              planWritten("без-локали"));
    EXPECT_EQ(slurp(workDir("без-локали") / "table.txt"), slurp(kGoldenTable));
    if (HasFailure()) break;  // the rest would only wait as long again
  }
}

// How the plan ended, said on the terminal: the same file may come of a plan whose dose ran
// out and of one whose days were all used; a growing or empty plan, and answers that look
// mistyped, are flagged on standard error (the terminal too) and in the closing line, which
// also counts the halves at night. An answer that looks mistyped is said so at once, before
// the next question.
TEST(Terminal, ClosingLineSaysHowThePlanEnded) {
  struct Case {
    Answers typed;
    std::string errors;  // the lines on standard error before it
    std::string holds;
    std::string ending;
    std::string afterDose = "";       // said right after the dose's answer
    std::string afterReduction = "";  // and the reduction's
  };
  const std::string ifTypo =
      ". План будет составлен по этому ответу; если это опечатка, прервите программу (Ctrl+C) "
      "и запустите её снова.\n";
  const std::string growing =
      "taper: внимание: снижение за неделю отрицательное (-0.5 табл.): суточная "
      "доза не уменьшается, а каждую неделю растёт на 0.5 таблетки\n";
  const std::string noNight = "; ночью, с 23:00 до 07:00, половинок нет";
  const std::string allInAWeek =
      "taper: внимание: снижение за неделю (2 табл.) не меньше начальной суточной дозы (2 табл.), "
      "и доза дойдёт до нуля в первую же неделю; снижение — это на сколько таблеток суточная доза "
      "уменьшается за неделю, например 0.25\n";
  const Case cases[] = {
      {answers(), "", "половинок: 11, дней с приёмом: 3",
       "рассчитаны все заданные дни (3); ночью, с 23:00 до 07:00, — 2 половинки из 11"},
      {answers({{"days", "0"}}), "", "половинок: 3, дней с приёмом: 1",
       "рассчитаны все заданные дни (1)" + noNight},
      {answers({{"cut", "2"}, {"days", "14"}}), allInAWeek, "половинок: 16, дней с приёмом: 7",
       "доза дошла до нуля, последняя половинка — на 7-й день; внимание: снижение за неделю не "
       "меньше начальной суточной дозы; ночью, с 23:00 до 07:00, — 4 половинки из 16",
       "",
       "Внимание: снижение за неделю (2 табл.) не меньше начальной суточной дозы (2 табл.), и доза "
       "дойдёт до нуля в первую же неделю; снижение — это на сколько таблеток суточная доза "
       "уменьшается за неделю, например 0.25" +
           ifTypo},
      {answers({{"dose", "15"}, {"cut", "25"}}),
       "taper: внимание: при начальной дозе 15 табл. в сутки половинки идут чаще раза в час — "
       "каждые 48 минут\n"
       "taper: внимание: снижение за неделю (25 табл.) не меньше начальной суточной дозы (15 "
       "табл.), и доза дойдёт до нуля в первую же неделю; снижение — это на сколько таблеток "
       "суточная доза уменьшается за неделю, например 0.25\n",
       "половинок: 56, дней с приёмом: 3",
       "рассчитаны все заданные дни (3); внимание: половинки идут чаще раза "
       "в час; внимание: снижение за неделю не меньше начальной суточной дозы; ночью, с 23:00 до "
       "07:00, — 15 половинок из 56",
       "Внимание: при начальной дозе 15 табл. в сутки половинки идут чаще раза в час — каждые 48 "
       "минут" +
           ifTypo,
       "Внимание: снижение за неделю (25 табл.) не меньше начальной суточной дозы (15 табл.), и "
       "доза "
       "дойдёт до нуля в первую же неделю; снижение — это на сколько таблеток суточная доза "
       "уменьшается за неделю, например 0.25" +
           ifTypo},
      {answers({{"dose", "1"}, {"cut", "-0.5"}, {"days", "2"}}), growing,
       "половинок: 4, дней с приёмом: 2",
       "рассчитаны все заданные дни (2); внимание: суточная доза каждую неделю растёт на 0.5 "
       "таблетки" +
           noNight},
      {answers({{"dose", "700"}, {"hour", "0"}, {"cut", "-100000"}, {"days", "30"}}),
       "taper: внимание: при начальной дозе 700 табл. в сутки половинки идут чаще раза в час — "
       "каждые 1–2 минуты\n"
       "taper: внимание: снижение за неделю отрицательное (-100000 табл.): суточн"
       "ая доза не уменьшается, а каждую неделю растёт на 100000 таблеток\n"
       "taper: план обрезан: суточная доза превысила бы 720 таблеток\n",
       "половинок: 2, дней с приёмом: 1",
       "план обрезан: суточная доза превысила бы 720 таблеток; внимание: суточная доза каждую "
       "неделю растёт на 100000 таблеток; внимание: половинки идут чаще раза в час; ночью, с "
       "23:00 до 07:00, — 2 половинки из 2",
       "Внимание: при начальной дозе 700 табл. в сутки половинки идут чаще раза в час — каждые 1–2 "
       "минуты" +
           ifTypo},
      {answers({{"dose", "0.000001"}, {"hour", "0"}, {"cut", "0"}, {"days", "5"}}),
       "taper: план обрезан: следующий приём пришёлся бы больше чем через 4000 лет после начала\n",
       "половинок: 3, дней с приёмом: 3",
       "план обрезан: следующий приём пришёлся бы больше чем через 4000 лет после начала; ночью, "
       "с 23:00 до 07:00, — 3 половинки из 3"},
      {answers({{"dose", "-3"}, {"cut", "0.5"}}),
       "taper: в плане нет ни одной половинки: начальная доза отрицательная (-3 табл.)\n",
       "половинок: 0, дней с приёмом: 0",
       "в плане нет ни одной половинки: начальная доза отрицательная (-3 табл.)"},
      {answers({{"dose", "1"}, {"weekday", "7"}, {"hour", "25"}, {"cut", "0.5"}, {"days", "1"}}),
       "taper: в плане нет ни одной половинки: заданное число дней закончилось раньше первого "
       "приёма\n",
       "половинок: 0, дней с приёмом: 0",
       "в плане нет ни одной половинки: заданное число дней закончилось раньше первого приёма"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(typedAhead(c.typed));
    TerminalSession s(workDir("endings"), "C.UTF-8");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.waitFor(kDose)) << s.screen();
    s.type(typedAhead(c.typed));
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.screen(), kDose + c.afterDose + kStart + kWeekday + kHour + kMinute + kReduction +
                              c.afterReduction + kDays + c.errors +
                              planWritten("endings", c.holds, c.ending));
    if (HasFailure()) break;  // the rest would only wait as long again
  }
}

// taper.exe under Wine, named with Wine by the Windows tests (scripts/test-windows.sh), which
// also set up the prefix; skipped without them.
class WindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = std::getenv("TAPER_WINDOWS_PROGRAM");
    wine = std::getenv("TAPER_WINE");
    if (exe == nullptr || wine == nullptr) GTEST_SKIP() << "set by scripts/test-windows.sh";
  }
  // Starts taper.exe in `dir` on the answers in `answers` (a file there), its standard output
  // kept in the file `out` there (else dropped, as its errors are); a child of this process,
  // to be waited for or killed.
  pid_t start(const fs::path& dir, const char* answers, const char* out = nullptr) const {
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open((dir / answers).c_str(), O_RDONLY);
      const int null = open("/dev/null", O_WRONLY);
      const int kept =
          out == nullptr ? null : open((dir / out).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (chdir(dir.c_str()) != 0 || in < 0 || null < 0 || kept < 0) _exit(127);
      dup2(in, 0);
      dup2(kept, 1);
      dup2(null, 2);
      execl(wine, wine, exe, static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // What Wine's own `attrib` says of `name` in `dir`: "A   H " and so on, before the path.
  std::string attributesOf(const fs::path& dir, const char* name) const {
    const std::string command =
        "cd '" + dir.string() + "' && '" + wine + "' attrib " + name + " 2>/dev/null";
    std::string said;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[4096];
      while (std::fgets(line, sizeof line, pipe) != nullptr) said += line;
      pclose(pipe);
    }
    return said.substr(0, said.find(':') == std::string::npos ? 0 : said.find(':') - 1);
  }
  static int statusOf(pid_t pid) { return taper::testing::waitFor(pid); }
  const char* exe = nullptr;
  const char* wine = nullptr;
};

// On a terminal Wine gives taper.exe a console of its own, and the questions go through
// WriteConsoleW.
TEST_F(WindowsConsole, QuestionsReadableAndAnswersTypedWithEnter) {
  TerminalSession s(workDir("windows-console"), "C.UTF-8", {wine, exe});
  ASSERT_TRUE(s.started());
  // Wine draws its console with escape sequences and echoes the keys, so the screen is
  // searched for each text in turn rather than compared whole.
  const auto line = [](const std::string& text) { return text.substr(0, text.size() - 1); };
  const char* const kEnter = "\r";
  ASSERT_TRUE(s.waitForNext(line(kDose))) << s.screen();
  s.type("2,5,1", kEnter);
  ASSERT_TRUE(s.waitForNext(
      "Число пишется с одной точкой или запятой между цифрами, например 1.5 или 1,5."))
      << s.screen();
  ASSERT_TRUE(s.waitForNext(line(kDose))) << s.screen();
  s.type("2", kEnter);
  ASSERT_TRUE(s.waitForNext(line(kStart))) << s.screen();
  const Answers given = answers();
  const std::pair<std::string, const char*> steps[] = {{kWeekday, "weekday"},
                                                       {kHour, "hour"},
                                                       {kMinute, "min"},
                                                       {kReduction, "cut"},
                                                       {kDays, "days"}};
  for (const auto& [question, key] : steps) {
    ASSERT_TRUE(s.waitForNext(line(question))) << s.screen();
    s.type(given.at(key), kEnter);
  }
  // Wine's console is this program's alone, as a double-clicked program's window is: the
  // plan is written, said where, and the window kept until Enter is pressed.
  ASSERT_TRUE(s.waitForNext("План записан в ")) << s.screen();
  ASSERT_TRUE(
      s.waitForNext("(половинок: 11, дней с приёмом: 3); рассчитаны все заданные дни (3); "
                    "ночью, с 23:00 до 07:00, — 2 половинки из 11."))
      << s.screen();
  ASSERT_TRUE(s.waitForNext("Нажмите Enter, чтобы закрыть окно.")) << s.screen();
  EXPECT_EQ(slurp(workDir("windows-console") / "table.txt"), slurp(kGoldenTable));
  EXPECT_TRUE(s.running());
  s.type("", kEnter);
  EXPECT_EQ(s.finish(), 0);
}

// A double-clicked taper.exe whose input ends at a question (Ctrl+Z and Enter): the line
// that says so stays readable, since the wait for Enter reads the console itself, not the
// input that has ended. The table.txt the run made is gone again.
TEST_F(WindowsConsole, WaitsForEnterAfterTheInputEnded) {
  const fs::path dir = workDir("windows-ended-input");
  TerminalSession s(dir, "C.UTF-8", {wine, exe});
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.waitForNext(kDose.substr(0, kDose.size() - 1))) << s.screen();
  s.type("2 1 8", "\r");
  ASSERT_TRUE(s.waitForNext(kMinute.substr(0, kMinute.size() - 1))) << s.screen();
  s.type("\x1a", "\r");
  ASSERT_TRUE(s.waitForNext("ввод закончился раньше, чем были даны все ответы")) << s.screen();
  ASSERT_TRUE(s.waitForNext("Нажмите Enter, чтобы закрыть окно.")) << s.screen();
  // Still there a while later: a wait that read the ended input would be gone at once.
  for (int i = 0; i < 20 && s.running(); ++i) usleep(50'000);
  EXPECT_TRUE(s.running());
  s.type("", "\r");
  EXPECT_EQ(s.finish(), 1);
  EXPECT_FALSE(fs::exists(dir / "table.txt"));
}

// Two runs of taper.exe in one folder: the second, while the first waits at its first
// question, is refused and leaves the old plan alone, as does a run whose input ends early.
// The first holds its unfinished plan, not table.txt, which may be moved meanwhile.
TEST_F(WindowsConsole, SecondRunRefusedWhileTheFirstWaits) {
  const fs::path dir = workDir("windows-two-runs");
  const std::string oldPlan = "an old plan\r\n";
  const auto runPiped = [&](const std::string& typed) {  // as printf's format
    const std::string command = "cd '" + dir.string() + "' && printf '" + typed + "' | '" + wine +
                                "' '" + exe + "' >second.out 2>second.err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  TerminalSession first(dir, "C.UTF-8", {wine, exe});
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.waitForNext(kDose.substr(0, kDose.size() - 1))) << first.screen();
  std::ofstream(dir / "table.txt", std::ios::binary) << oldPlan << std::flush;
  EXPECT_EQ(runPiped(typedAhead(answers()) + "\\n"), 1);
  EXPECT_EQ(slurp(dir / "second.out"), "");
  const std::string refusal = slurp(dir / "second.err");
  EXPECT_NE(refusal.find("в этом каталоге уже работает taper"), std::string::npos) << refusal;
  EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;
  EXPECT_EQ(slurp(dir / "table.txt"), oldPlan);

  // A Windows program cannot remove the held unfinished plan; table.txt it may move.
  const auto windowsCommand = [&](const char* command) {
    const std::string line =
        "cd '" + dir.string() + "' && '" + wine + "' cmd /c '" + command + "' >/dev/null 2>&1";
    return std::system(line.c_str());
  };
  windowsCommand("del .table.txt.taper-unfinished");
  EXPECT_TRUE(fs::exists(dir / ".table.txt.taper-unfinished"));
  windowsCommand("ren table.txt kept.txt");
  EXPECT_EQ(slurp(dir / "kept.txt"), oldPlan);

  first.type(typedAhead(answers()), "\r");
  ASSERT_TRUE(first.waitForNext("Нажмите Enter, чтобы закрыть окно.")) << first.screen();
  first.type("", "\r");
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(slurp(dir / "table.txt"), slurp(kGoldenTable));
  EXPECT_EQ(slurp(dir / "kept.txt"), oldPlan);
  EXPECT_FALSE(fs::exists(dir / ".table.txt.taper-unfinished"));

  // Input that ends before the last answer: the plan stays as it was.
  EXPECT_EQ(runPiped("2 1 8"), 1);
  EXPECT_EQ(slurp(dir / "table.txt"), slurp(kGoldenTable));
  EXPECT_FALSE(fs::exists(dir / ".table.txt.taper-unfinished"));
}

// A Linux run and a Windows run under Wine in one folder: whichever waits at its first
// question first, the other is refused before its own and leaves the old plan and the first
// run's unfinished file alone; the first then writes its plan.
TEST_F(WindowsConsole, LinuxAndWineRunsInOneFolderExcludeEachOther) {
  const std::string oldPlan = "an old plan\r\n";
  const std::string linux = TAPER_PROGRAM;
  const struct {
    const char* name;
    std::vector<std::string> first;  // on a terminal
    std::string second;              // piped: the command before its input
  } cases[] = {
      {"linux-first", {linux}, "'" + std::string(wine) + "' '" + exe + "'"},
      {"wine-first", {wine, exe}, "'" + linux + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = workDir(c.name);
    TerminalSession first(dir, "C.UTF-8", c.first);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForNext(kDose.substr(0, kDose.size() - 1))) << first.screen();
    std::ofstream(dir / "table.txt", std::ios::binary) << oldPlan << std::flush;
    const std::string command = "cd '" + dir.string() + "' && printf '" + typedAhead(answers()) +
                                "\\n' | " + c.second + " >second.out 2>second.err";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    const std::string refusal = slurp(dir / "second.err");
    EXPECT_NE(refusal.find("в этом каталоге уже работает taper"), std::string::npos) << refusal;
    EXPECT_EQ(slurp(dir / "table.txt"), oldPlan);
    EXPECT_TRUE(fs::exists(dir / ".table.txt.taper-unfinished"));
    const bool onWine = c.first.size() > 1;
    first.type(typedAhead(answers()), onWine ? "\r" : "\n");
    if (onWine) {  // Wine's window waits for Enter
      ASSERT_TRUE(first.waitForNext("Нажмите Enter, чтобы закрыть окно.")) << first.screen();
      first.type("", "\r");
    }
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(slurp(dir / "table.txt"), slurp(kGoldenTable));
    EXPECT_FALSE(fs::exists(dir / ".table.txt.taper-unfinished"));
  }
}

// taper.exe ended from outside (TerminateProcess, as Wine's process is killed) at points of
// the write of a long plan: table.txt is the old plan or the whole new one, never part of
// one, and the next run clears away what the killed one left. The moments are taken as
// they come; every outcome is checked, so no timing can make the test pass or fail.
// The old file's attributes on the new one: a hidden table.txt stays hidden, as Wine's own
// attrib sees it.
TEST_F(WindowsConsole, HiddenTableStaysHidden) {
  const fs::path dir = workDir("windows-hidden");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "short.txt") << taper::testing::consoleLine(answers());
  std::ofstream(dir / "table.txt", std::ios::binary) << "an old plan\r\n";
  const std::string hide = "cd '" + dir.string() + "' && '" + wine + "' attrib +h table.txt";
  ASSERT_EQ(std::system((hide + " >/dev/null 2>&1").c_str()), 0);
  ASSERT_NE(attributesOf(dir, "table.txt").find('H'), std::string::npos) << "hidden by attrib";
  ASSERT_EQ(statusOf(start(dir, "short.txt")), 0);
  EXPECT_EQ(slurp(dir / "table.txt"), slurp(kGoldenTable));
  EXPECT_NE(attributesOf(dir, "table.txt").find('H'), std::string::npos) << "still hidden";
  // And one that was not stays shown.
  fs::remove(dir / "table.txt");
  ASSERT_EQ(statusOf(start(dir, "short.txt")), 0);
  ASSERT_EQ(statusOf(start(dir, "short.txt")), 0);
  EXPECT_EQ(attributesOf(dir, "table.txt").find('H'), std::string::npos) << "shown";
}

// The Unix mode Wine gives the plan's files: the unfinished plan, made for its writer alone,
// comes out with nothing for others and no writing by the group (Wine gives the owner's
// group the owner's rights, as far as the mask lets it); the plan in place keeps that mode
// whatever the old file's, for a list set on it under Wine would widen it (0600 to 0770).
TEST_F(WindowsConsole, PlanFilesKeptFromOthersInWinesModes) {
  const fs::path dir = workDir("windows-modes");
  // The modes below are for this mask, put back however the test ends.
  struct Mask {
    mode_t was = umask(022);
    ~Mask() { umask(was); }
  } mask;
  const auto modeOf = [](const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
  };
  // Read and write for the owner, read for the group at most: 0600 or 0640.
  const auto keptFromOthers = [](mode_t mode) { return (mode & ~mode_t{0640}) == 0; };
  for (const mode_t old : {mode_t{0}, mode_t{0600}, mode_t{0644}}) {
    SCOPED_TRACE(old == 0 ? "no table.txt" : "an old table.txt of mode 0" + std::to_string(old));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (old != 0) {
      std::ofstream(dir / "table.txt", std::ios::binary) << "an old plan\r\n";
      fs::permissions(dir / "table.txt", static_cast<fs::perms>(old));
    }
    TerminalSession run(dir, "C.UTF-8", {wine, exe});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForNext(kDose.substr(0, kDose.size() - 1))) << run.screen();
    const mode_t unfinished = modeOf(dir / ".table.txt.taper-unfinished");
    EXPECT_TRUE(keptFromOthers(unfinished)) << std::oct << unfinished;
    run.type(typedAhead(answers()), "\r");
    ASSERT_TRUE(run.waitForNext("Нажмите Enter, чтобы закрыть окно.")) << run.screen();
    run.type("", "\r");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(slurp(dir / "table.txt"), slurp(kGoldenTable));
    const mode_t plan = modeOf(dir / "table.txt");
    EXPECT_TRUE(keptFromOthers(plan)) << std::oct << plan;
  }
}

// A table.txt another program holds open without sharing its removal cannot be replaced:
// refused before the first question, the old plan kept.
TEST_F(WindowsConsole, FileHeldOpenElsewhereRefusedBeforeTheQuestions) {
  const char* holder = std::getenv("TAPER_WINDOWS_HOLDER");
  if (holder == nullptr) GTEST_SKIP() << "set by scripts/test-windows.sh";
  const fs::path dir = workDir("windows-held");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "short.txt") << taper::testing::consoleLine(answers());
  const std::string oldPlan = "an old plan\r\n";
  for (const char* share : {"rw", "r"}) {
    SCOPED_TRACE(share);
    std::ofstream(dir / "table.txt", std::ios::binary) << oldPlan;
    int toHolder[2], fromHolder[2];
    ASSERT_EQ(pipe(toHolder), 0);
    ASSERT_EQ(pipe(fromHolder), 0);
    const pid_t held = fork();
    if (held == 0) {
      dup2(toHolder[0], 0);
      dup2(fromHolder[1], 1);
      for (int fd : {toHolder[0], toHolder[1], fromHolder[0], fromHolder[1]}) close(fd);
      if (chdir(dir.c_str()) != 0) _exit(127);
      execl(wine, wine, holder, "table.txt", share, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toHolder[0]);
    close(fromHolder[1]);
    char said[8] = {};
    ASSERT_GT(read(fromHolder[0], said, 4), 0) << "the holder never held the file";
    ASSERT_EQ(std::string(said, 4), "held");
    EXPECT_EQ(statusOf(start(dir, "short.txt", "out.txt")), 1);
    EXPECT_EQ(slurp(dir / "out.txt"), "") << "nothing asked";
    close(toHolder[1]);
    close(fromHolder[0]);
    statusOf(held);
    EXPECT_EQ(slurp(dir / "table.txt"), oldPlan);
  }
}

TEST_F(WindowsConsole, KilledWhileWritingLeavesTheOldPlanOrTheWholeNewOne) {
  const fs::path dir = workDir("windows-killed");
  fs::remove_all(dir);
  fs::create_directories(dir);
  // 46 MB: long enough to be written for a good part of a second.
  std::ofstream(dir / "long.txt") << taper::testing::consoleLine(
      answers({{"dose", "720"}, {"hour", "0"}, {"cut", "0"}, {"days", "1000"}}));
  std::ofstream(dir / "short.txt") << taper::testing::consoleLine(answers());
  ASSERT_EQ(statusOf(start(dir, "long.txt")), 0);
  const std::string newPlan = slurp(dir / "table.txt");
  ASSERT_GT(newPlan.size(), 45'000'000u);

  const std::string oldPlan = "an old plan\r\n";
  const fs::path unfinished = dir / ".table.txt.taper-unfinished";
  for (const std::uintmax_t written : {1u << 16, 1u << 24, 40u << 20}) {
    SCOPED_TRACE(written);
    std::ofstream(dir / "table.txt", std::ios::binary) << oldPlan << std::flush;
    const pid_t pid = start(dir, "long.txt");
    std::error_code noSize;
    for (int i = 0; i < 4000; ++i) {
      const std::uintmax_t size = fs::file_size(unfinished, noSize);
      if ((!noSize && size >= written) || slurp(dir / "table.txt") != oldPlan) break;
      usleep(2'000);
    }
    kill(pid, SIGKILL);
    statusOf(pid);
    // What the killed run left is as private as it was while written.
    struct stat leftover {};
    if (stat(unfinished.c_str(), &leftover) == 0) {
      EXPECT_EQ(leftover.st_mode & 0007, 0u) << std::oct << leftover.st_mode;
    }
    const std::string left = slurp(dir / "table.txt");
    EXPECT_TRUE(left == oldPlan || left == newPlan) << left.size() << " bytes";
    std::cout << "killed with " << fs::file_size(unfinished, noSize) << " bytes unfinished, "
              << (left == oldPlan ? "the old plan" : "the new plan") << " in table.txt\n";
    // Wine's server lets the killed run's handles go a moment later; until then the folder
    // is rightly held. Not a timer: the run that goes ahead is checked whatever the wait.
    int next = 1;
    for (int i = 0; i < 50 && next != 0; ++i) next = statusOf(start(dir, "short.txt"));
    EXPECT_EQ(next, 0);
    EXPECT_EQ(slurp(dir / "table.txt"), slurp(kGoldenTable));
    EXPECT_FALSE(fs::exists(unfinished));
  }
}

// The reason for a failure is the system's own text for its error code, in the language
// Wine takes from the environment, as Windows gives the user's.
TEST_F(WindowsConsole, SystemReasonInTheUsersLanguage) {
  const fs::path dir = workDir("windows-reason");
  fs::remove_all(dir);
  fs::create_directories(dir / "table.txt");
  const std::pair<const char*, const char*> cases[] = {{"ru_RU.UTF-8", "Доступ запрещён"},
                                                       {"C.UTF-8", "Access denied"}};
  for (const auto& [lang, reason] : cases) {
    const std::string command = "cd '" + dir.string() + "' && printf '" + typedAhead(answers()) +
                                "\\n' | LANG=" + lang + " LC_ALL=" + lang + " '" + wine + "' '" +
                                exe + "' >out 2>err";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << lang;
    EXPECT_EQ(slurp(dir / "err"),
              std::string("taper: не удалось открыть table.txt для записи: ") + reason + "\n")
        << lang;
  }
}

// A full disk said as one (the write that stops short; no last error an earlier call left),
// wherever it fills: on a small file system of its own, mounted where the tests may mount one.
TEST_F(WindowsConsole, FullDiskSaidAsSuch) {
  const fs::path dir = workDir("windows-full-disk");
  fs::create_directories(dir);
  const std::string answersFile = (workDir("windows-full-disk-answers.txt")).string();
  std::ofstream(answersFile) << taper::testing::consoleLine(
      answers({{"dose", "10"}, {"hour", "0"}, {"cut", "0"}, {"days", "365"}}));
  for (const char* size : {"8k", "64k", "100k"}) {
    SCOPED_TRACE(size);
    const std::string mount =
        "mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + dir.string() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string command = "cd '" + dir.string() + "' && LANG=C.UTF-8 LC_ALL=C.UTF-8 '" +
                                wine + "' '" + exe + "' <'" + answersFile + "' >/dev/null 2>'" +
                                workDir("windows-full-disk.err").string() + "'";
    const int status = std::system(command.c_str());
    const bool empty = fs::is_empty(dir);
    std::system(("umount '" + dir.string() + "'").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(slurp(workDir("windows-full-disk.err")),
              "taper: не удалось записать table.txt: Disk full; план не записан\n");
    EXPECT_TRUE(empty) << "the unfinished plan left behind";
  }
}

}  // namespace
