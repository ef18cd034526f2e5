// The program started with standard streams that are closed, full or broken, and with an
// answer of hundreds of megabytes: the plan depends on the answers alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "answers.h"
#include "child.h"
#include "slurp.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCase = fs::path(TAPER_GOLDEN_DIR) / "two-tablets-one-per-line";

using taper::testing::slurp;

// What to put on one standard stream of the program.
struct Stream {
  enum Kind { kClosed, kFile, kBrokenPipe, kPipe } kind;
  const char* path = nullptr;  // kFile
  bool nonBlocking = false;    // kPipe: O_NONBLOCK, as some parents leave it
};

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  long peakKb = 0;  // the program's peak resident memory
  std::string table;
};

// Runs the program in a fresh `dir`. For a kPipe standard input, `feed` writes into it.
template <typename Feed>
Outcome runProgram(const fs::path& dir, Stream in, Stream out, Stream err, Feed feed) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  int inPipe[2] = {-1, -1};
  if (in.kind == Stream::kPipe && pipe(inPipe) != 0) return {};
  if (in.nonBlocking && fcntl(inPipe[0], F_SETFL, O_NONBLOCK) != 0) return {};
  int brokenPipe[2] = {-1, -1};
  if (pipe(brokenPipe) != 0) return {};
  close(brokenPipe[0]);  // nobody will ever read it

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    signal(SIGPIPE, SIG_DFL);  // as a shell would start it
    const Stream streams[] = {in, out, err};
    for (int fd = 0; fd < 3; ++fd) {
      const Stream& s = streams[fd];
      int source = -1;
      if (s.kind == Stream::kFile) source = open(s.path, fd == 0 ? O_RDONLY : O_WRONLY);
      if (s.kind == Stream::kBrokenPipe) source = brokenPipe[1];
      if (s.kind == Stream::kPipe) source = inPipe[0];
      if (s.kind == Stream::kClosed) {
        close(fd);
      } else if (source < 0 || dup2(source, fd) != fd) {
        _exit(125);
      }
    }
    for (int fd : {inPipe[0], inPipe[1], brokenPipe[1]}) {
      if (fd > 2) close(fd);
    }
    execl(TAPER_PROGRAM, "taper", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(brokenPipe[1]);
  // A program that stops reading early must fail the test, not end it.
  std::signal(SIGPIPE, SIG_IGN);
  if (inPipe[0] >= 0) {
    close(inPipe[0]);
    feed(inPipe[1]);
    close(inPipe[1]);
  }
  Outcome run;
  rusage usage{};
  run.status = taper::testing::waitFor(pid, taper::testing::kChildSeconds, &usage);
  run.peakKb = usage.ru_maxrss;
  run.table = slurp(dir / "table.txt");
  return run;
}

Outcome runProgram(const fs::path& dir, Stream in, Stream out, Stream err) {
  return runProgram(dir, in, out, err, [](int) {});
}

fs::path workDir(const char* name) { return fs::path(TAPER_WORK_DIR) / name; }

// The case's answers as the program reads them, by key through the question table.
const std::string kTyped =
    taper::testing::consoleLines(taper::testing::answersFromLines(slurp(kCase / "answers")));

// The same in a file, for a run whose standard input is one.
const std::string& answersFile() {
  static const std::string path = [] {
    fs::create_directories(TAPER_WORK_DIR);
    const fs::path file = fs::path(TAPER_WORK_DIR) / "streams-answers.in";
    std::ofstream(file, std::ios::binary) << kTyped;
    return file.string();
  }();
  return path;
}
const Stream kNull{Stream::kFile, "/dev/null"};

TEST(Streams, DialogueNobodyCanSeeGivesTheSamePlan) {
  const std::string golden = slurp(kCase / "table.txt");
  struct Case {
    const char* name;
    Stream out, err;
  };
  const Case cases[] = {
      {"stdout-closed", {Stream::kClosed}, kNull},
      {"stderr-closed", kNull, {Stream::kClosed}},
      {"both-closed", {Stream::kClosed}, {Stream::kClosed}},
      {"stdout-full", {Stream::kFile, "/dev/full"}, kNull},
      {"stdout-broken-pipe", {Stream::kBrokenPipe}, kNull},
      {"stderr-broken-pipe", kNull, {Stream::kBrokenPipe}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run =
        runProgram(workDir(c.name), {Stream::kFile, answersFile().c_str()}, c.out, c.err);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.table, golden);
  }
}

TEST(Streams, ClosedInputEndsAsAtEndOfInput) {
  for (const Stream out : {kNull, Stream{Stream::kClosed}}) {
    const Outcome run = runProgram(workDir("stdin-closed"), {Stream::kClosed}, out, kNull);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.table, "");  // no question and no message reached it
  }
}

// 300 MB of digits on one line, then the real answers: refused, dropped, and no more
// memory than an ordinary run.
TEST(Streams, EndlessAnswerTakesNoMemory) {
  const std::string& answers = kTyped;
  const auto feedEndless = [&](int fd) {
    const std::string block(1 << 20, '7');
    for (int i = 0; i < 300; ++i) {
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) return;
    }
    const std::string rest = "\n" + answers;
    if (write(fd, rest.data(), rest.size()) != static_cast<ssize_t>(rest.size())) return;
  };
  const auto feedPlain = [&](int fd) {
    if (write(fd, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) return;
  };
  const Outcome plain = runProgram(workDir("plain"), {Stream::kPipe}, kNull, kNull, feedPlain);
  const Outcome endless =
      runProgram(workDir("endless"), {Stream::kPipe}, kNull, kNull, feedEndless);
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(endless.status, 0);
  EXPECT_EQ(endless.table, slurp(kCase / "table.txt"));
  EXPECT_LT(endless.peakKb, plain.peakKb + 4096) << "plain run: " << plain.peakKb << " KB";
}

// A parent that leaves standard input non-blocking: an empty pipe is not the end of the
// answers, which arrive half a second later.
TEST(Streams, NonBlockingInputIsWaitedOn) {
  const std::string& answers = kTyped;
  const auto feedLate = [&](int fd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (write(fd, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) return;
  };
  Stream in{Stream::kPipe};
  in.nonBlocking = true;
  const Outcome run = runProgram(workDir("non-blocking"), in, kNull, kNull, feedLate);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.table, slurp(kCase / "table.txt"));
}

}  // namespace
