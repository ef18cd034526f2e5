#include "console/plan_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/report_half.h"
#include "slurp.h"
#include "test_util.h"

namespace taper {
namespace {

namespace fs = std::filesystem;
using testing::reportBytes;
using testing::slurp;

// Enough lines to pass through the report's buffer several times: several writes.
void writeLongPlan(Report& report) {
  for (unsigned i = 0; i < 3 * 65536 / 30; ++i) report.writeHalf(i % 1440, 2.0);
}

class PlanFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("taper-plan-file-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "table.txt").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void writeOldPlan(const std::string& bytes) const {
    std::FILE* old = std::fopen(path_.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), old);
    std::fclose(old);
  }
  // The names in the folder besides table.txt: what a run left behind.
  std::string leftBehind() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != "table.txt") names += entry.path().filename().string() + " ";
    }
    return names;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(PlanFileTest, OldPlanStaysWholeUntilTheNewOneIsWholeInItsPlace) {
  const std::string oldPlan(100000, 'x');  // longer than the new plan: nothing of it may stay
  writeOldPlan(oldPlan);
  PlanFile file(path_.c_str());
  std::string error;
  ASSERT_EQ(file.hold(error), platform::OpenStatus::kOpened) << error;
  ASSERT_EQ(file.begin(error), platform::OpenStatus::kOpened) << error;
  Report report(file);
  writeLongPlan(report);
  ASSERT_TRUE(report.flush());
  EXPECT_EQ(slurp(path_), oldPlan) << "written, not yet put in place";
  ASSERT_TRUE(file.finish(error)) << error;
  EXPECT_TRUE(slurp(path_) == reportBytes(writeLongPlan));
  EXPECT_EQ(leftBehind(), "");
}

TEST_F(PlanFileTest, NothingChangesWithoutAPlan) {
  std::string error;
  for (const bool oldPlanThere : {true, false}) {
    if (oldPlanThere) writeOldPlan("an old plan\n");
    {
      PlanFile file(path_.c_str());  // held, and let go at a question
      ASSERT_EQ(file.hold(error), platform::OpenStatus::kOpened) << error;
    }
    {
      PlanFile file(path_.c_str());  // let go midway through the plan
      ASSERT_EQ(file.hold(error), platform::OpenStatus::kOpened) << error;
      ASSERT_EQ(file.begin(error), platform::OpenStatus::kOpened) << error;
      Report report(file);
      writeLongPlan(report);
      report.flush();
    }
    if (oldPlanThere) {
      EXPECT_EQ(slurp(path_), "an old plan\n");
      fs::remove(path_);
    } else {
      EXPECT_FALSE(fs::exists(path_));
    }
    EXPECT_EQ(leftBehind(), "") << oldPlanThere;
  }
}

TEST_F(PlanFileTest, CannotBeWrittenGivesTheReason) {
  const std::string inAMissingFolder = (dir_ / "missing" / "table.txt").string();
  PlanFile file(inAMissingFolder.c_str());
  std::string error;
  EXPECT_EQ(file.hold(error), platform::OpenStatus::kFailed);
  EXPECT_FALSE(error.empty());
  fs::create_directories(path_);
  PlanFile folder(path_.c_str());
  EXPECT_EQ(folder.hold(error), platform::OpenStatus::kFailed);
}

// One run per folder: the second is refused while the first holds it, whatever became of
// the name; a file left by a run that was killed keeps nobody out and is cleared away.
TEST_F(PlanFileTest, OneRunPerFolder) {
  std::string error;
  {
    PlanFile first(path_.c_str());
    ASSERT_EQ(first.hold(error), platform::OpenStatus::kOpened) << error;
    PlanFile second(path_.c_str());
    EXPECT_EQ(second.hold(error), platform::OpenStatus::kFolderInUse);
  }
  PlanFile third(path_.c_str());
  EXPECT_EQ(third.hold(error), platform::OpenStatus::kOpened) << error;
  third.abandon();

  const fs::path leftByAKilledRun = dir_ / ".table.txt.taper-unfinished";
  std::fclose(std::fopen(leftByAKilledRun.string().c_str(), "wb"));
  PlanFile next(path_.c_str());
  ASSERT_EQ(next.hold(error), platform::OpenStatus::kOpened) << error;
  ASSERT_EQ(next.begin(error), platform::OpenStatus::kOpened) << error;
  Report report(next);
  report.writeRateBlock(0.5);
  ASSERT_TRUE(report.flush());
  ASSERT_TRUE(next.finish(error)) << error;
  EXPECT_EQ(slurp(path_), reportBytes([](Report& r) { r.writeRateBlock(0.5); }));
  EXPECT_EQ(leftBehind(), "");
}

// Each call that can fail once the answers are in, made to fail on cue through the plan
// file's calls; the rest are the system's own, so that what the file does about the failure
// (keep the old plan, remove what it made) runs for real, on every system.
struct Injected {
  const char* call = "";  // "create", "write", "flush" or "replace"
  int failOn = 0;         // the how-manieth call of it fails; 0: none
  int made = 0;
};
Injected injected;

bool failsNow(const char* call) {
  return std::string_view(injected.call) == call && ++injected.made == injected.failOn;
}

const platform::SystemError kInjectedError{EIO, 0};

FileCalls failingCalls() {
  FileCalls calls;
  calls.create = [](const char* path) {
    if (failsNow("create"))
      return platform::HeldFile{platform::OpenStatus::kFailed, -1, kInjectedError};
    return platform::createHeld(path);
  };
  calls.write = [](int fd, const char* bytes, std::size_t size) {
    return failsNow("write") ? kInjectedError : platform::writeAll(fd, bytes, size);
  };
  calls.flush = [](int fd) {
    return failsNow("flush") ? kInjectedError : platform::flushToDisk(fd);
  };
  calls.replace = [](int fd, const char* from, const char* target) {
    return failsNow("replace") ? kInjectedError : platform::replace(fd, from, target);
  };
  return calls;
}

TEST_F(PlanFileTest, EachFailingCallLeavesTheOldPlan) {
  const std::string oldPlan = "an old plan\r\n";
  const struct {
    Injected failure;
    bool held;  // whether `hold` goes through
  } cases[] = {
      {{"create", 1}, false}, {{"write", 1}, true},   {{"write", 3}, true},
      {{"flush", 1}, true},   {{"replace", 1}, true},
  };
  for (const auto& c : cases) {
    for (const bool oldPlanThere : {true, false}) {
      const std::string name = std::string(c.failure.call) + " #" +
                               std::to_string(c.failure.failOn) +
                               (oldPlanThere ? ", old plan there" : ", no table.txt");
      fs::remove(path_);
      if (oldPlanThere) writeOldPlan(oldPlan);
      injected = c.failure;
      std::string error;
      {
        PlanFile file(path_.c_str(), failingCalls());
        const platform::OpenStatus held = file.hold(error);
        EXPECT_EQ(held, c.held ? platform::OpenStatus::kOpened : platform::OpenStatus::kFailed)
            << name;
        if (held == platform::OpenStatus::kOpened) {
          ASSERT_EQ(file.begin(error), platform::OpenStatus::kOpened) << name << error;
          Report report(file);
          writeLongPlan(report);
          report.flush();
          EXPECT_FALSE(file.finish(error)) << name;
        }
        EXPECT_EQ(error, platform::describe(kInjectedError)) << name;
      }
      EXPECT_GE(injected.made, c.failure.failOn) << name << ": the call was never made";
      if (oldPlanThere) {
        EXPECT_EQ(slurp(path_), oldPlan) << name;
      } else {
        EXPECT_FALSE(fs::exists(path_)) << name;
      }
      EXPECT_EQ(leftBehind(), "") << name;
    }
  }
  injected = {};
}

}  // namespace
}  // namespace taper
