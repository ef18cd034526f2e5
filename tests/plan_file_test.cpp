#include "plan_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "report_intake.h"
#include "slurp.h"
#include "test_util.h"

namespace taper {
namespace {

using testing::reportBytes;
using testing::slurp;

class PlanFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("taper-plan-file-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(PlanFileTest, TruncatesAndWritesExactBytes) {
  const auto path = (dir_ / "table.txt").string();
  auto old = std::fopen(path.c_str(), "wb");
  std::fputs("an old plan that must go, longer than the new one\n", old);
  std::fclose(old);

  PlanFile file;
  std::string error;
  ASSERT_EQ(file.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  file.clearOldPlan();
  Report report(file);
  std::string expected;
  // Enough lines to pass through the buffer several times.
  for (unsigned i = 0; i < 5000; ++i) report.writeIntake(i % 1440, 2.0);
  ASSERT_TRUE(report.flush());
  ASSERT_EQ(file.closeReport(error), CloseStatus::kWritten) << error;
  EXPECT_TRUE(slurp(path) == reportBytes([](Report& r) {
                for (unsigned i = 0; i < 5000; ++i) r.writeIntake(i % 1440, 2.0);
              }));
}

TEST_F(PlanFileTest, CannotCreateGivesTheReason) {
  PlanFile file;
  std::string error;
  EXPECT_EQ(file.openReport((dir_ / "missing" / "table.txt").string().c_str(), error),
            OpenStatus::kFailed);
  EXPECT_FALSE(error.empty());
}

TEST_F(PlanFileTest, OldPlanStaysUntilCleared) {
  const auto path = (dir_ / "table.txt").string();
  const std::string oldPlan(100000, 'x');
  const auto writeOld = [&] {
    auto old = std::fopen(path.c_str(), "wb");
    std::fwrite(oldPlan.data(), 1, oldPlan.size(), old);
    std::fclose(old);
  };
  const auto contents = [&] {
    auto in = std::fopen(path.c_str(), "rb");
    std::string all = testing::readAll(in);
    std::fclose(in);
    return all;
  };
  std::string error;

  writeOld();
  {
    PlanFile file;
    ASSERT_EQ(file.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
    EXPECT_EQ(file.closeReport(error), CloseStatus::kWritten) << error;
  }
  EXPECT_EQ(contents(), oldPlan) << "opened and closed without a plan";
  {
    PlanFile file;  // and let go without a plan
    ASSERT_EQ(file.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  }
  EXPECT_EQ(contents(), oldPlan) << "let go without a plan";

  // A plan shorter than the old one leaves nothing of it behind.
  PlanFile file;
  ASSERT_EQ(file.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  file.clearOldPlan();
  Report report(file);
  report.writeRateBlock(0.5);
  ASSERT_TRUE(report.flush());
  ASSERT_EQ(file.closeReport(error), CloseStatus::kWritten) << error;
  EXPECT_EQ(contents(), reportBytes([](Report& r) { r.writeRateBlock(0.5); }));

  // A missing file is created empty, and kept once closed as a plan's.
  std::filesystem::remove(path);
  {
    PlanFile created;
    ASSERT_EQ(created.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
    EXPECT_EQ(created.closeReport(error), CloseStatus::kWritten) << error;
  }
  EXPECT_EQ(contents(), "");

  // Created and let go without a plan: gone again.
  std::filesystem::remove(path);
  {
    PlanFile created;
    ASSERT_EQ(created.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PlanFileTest, HeldAgainstASecondWriterUntilClosed) {
  const auto path = (dir_ / "table.txt").string();
  std::string error;
  PlanFile first;
  ASSERT_EQ(first.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  {
    PlanFile second;
    EXPECT_EQ(second.openReport(path.c_str(), error), OpenStatus::kInUse);
  }
  ASSERT_EQ(first.closeReport(error), CloseStatus::kWritten) << error;
  PlanFile third;
  EXPECT_EQ(third.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
}

// Whether table.txt still names the held file: after the answers, a plan for a file that
// was moved or replaced must go to what is called table.txt instead.
TEST_F(PlanFileTest, KnowsWhetherTheNameStillPointsToIt) {
  const auto path = (dir_ / "table.txt").string();
  const auto other = (dir_ / "other.txt").string();
  std::fclose(std::fopen(other.c_str(), "wb"));
  std::string error;
  PlanFile report;
  ASSERT_EQ(report.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  EXPECT_TRUE(report.isNamed(path.c_str()));
  EXPECT_FALSE(report.isNamed(other.c_str()));
  EXPECT_FALSE(report.isNamed((dir_ / "missing.txt").string().c_str()));
#ifndef _WIN32  // Windows keeps a held file from being renamed or deleted
  std::filesystem::rename(path, dir_ / "kept.txt");
  EXPECT_FALSE(report.isNamed(path.c_str()));
  std::filesystem::rename(dir_ / "kept.txt", path);
  EXPECT_TRUE(report.isNamed(path.c_str()));
  std::filesystem::remove(path);
  EXPECT_FALSE(report.isNamed(path.c_str()));
  // A plan written into a file no longer so named is not where it is looked for.
  EXPECT_EQ(report.closeReport(error), CloseStatus::kRenamed) << error;
#else
  EXPECT_EQ(report.closeReport(error), CloseStatus::kWritten) << error;
#endif
}

#ifdef __linux__
TEST(PlanFileFullDisk, WriteFailureIsReportedAtClose) {
  PlanFile file;
  std::string error;
  ASSERT_EQ(file.openReport("/dev/full", error), OpenStatus::kOpened);
  Report report(file);
  report.writeRateBlock(0.5);
  EXPECT_FALSE(report.flush());
  EXPECT_EQ(file.closeReport(error), CloseStatus::kFailed);
  EXPECT_NE(error.find("space"), std::string::npos) << error;
}
#endif

// Each system call that can fail while a plan is written, made to fail on cue through the
// plan file's calls; the rest are the system's own, so that what the file does about the
// failure (empty what it wrote, remove what it made) runs for real, on every system.
struct Injected {
  const char* call = "";  // "open", "truncate", "write", "close" or "name"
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
  calls.open = [](const char* path) {
    if (failsNow("open"))
      return platform::OpenedFile{OpenStatus::kFailed, -1, false, kInjectedError};
    return platform::openHeld(path);
  };
  calls.truncate = [](int fd) {
    return failsNow("truncate") ? kInjectedError : platform::truncateToEmpty(fd);
  };
  calls.write = [](int fd, const char* bytes, std::size_t size) {
    return failsNow("write") ? kInjectedError : platform::writeAll(fd, bytes, size);
  };
  // As on a network file system: the descriptor is gone, and the failure reported.
  calls.close = [](int fd) {
    const platform::SystemError closed = platform::closeFile(fd);
    return failsNow("close") ? kInjectedError : closed;
  };
  calls.namesFile = [](const char* path, int fd) {
    return !failsNow("name") && platform::namesFile(path, fd);
  };
  return calls;
}

TEST_F(PlanFileTest, EachFailingCallLeavesNoPartOfAPlan) {
  const std::string oldPlan = "an old plan\n";
  const struct {
    Injected failure;
    bool oldPlanThere;
    OpenStatus opened;
    CloseStatus closed;
    const char* left;  // what table.txt holds after; nullptr: no table.txt
  } cases[] = {
      {{"open", 1}, true, OpenStatus::kFailed, CloseStatus::kFailed, "an old plan\n"},
      {{"open", 1}, false, OpenStatus::kFailed, CloseStatus::kFailed, nullptr},
      // The old plan could not be cleared: nothing of the new one is written, no plan is
      // claimed, and the file is emptied as after any failure past the last answer.
      {{"truncate", 1}, true, OpenStatus::kOpened, CloseStatus::kFailed, ""},
      {{"write", 1}, true, OpenStatus::kOpened, CloseStatus::kFailed, ""},
      {{"write", 3}, true, OpenStatus::kOpened, CloseStatus::kFailed, ""},
      {{"write", 3}, false, OpenStatus::kOpened, CloseStatus::kFailed, nullptr},
      {{"close", 1}, true, OpenStatus::kOpened, CloseStatus::kFailed, ""},
      {{"close", 1}, false, OpenStatus::kOpened, CloseStatus::kFailed, nullptr},
      // Written whole, but no longer under its name when it is closed.
      {{"name", 1}, true, OpenStatus::kOpened, CloseStatus::kRenamed, nullptr},
  };
  const auto path = (dir_ / "table.txt").string();
  for (const auto& c : cases) {
    const std::string name = std::string(c.failure.call) + " #" + std::to_string(c.failure.failOn) +
                             (c.oldPlanThere ? ", old plan there" : ", no table.txt");
    std::filesystem::remove(path);
    if (c.oldPlanThere) {
      std::FILE* old = std::fopen(path.c_str(), "wb");
      std::fputs(oldPlan.c_str(), old);
      std::fclose(old);
    }
    injected = c.failure;
    std::string error;
    {
      PlanFile file(failingCalls());
      ASSERT_EQ(file.openReport(path.c_str(), error), c.opened) << name;
      if (c.opened == OpenStatus::kOpened) {
        file.clearOldPlan();
        Report report(file);
        // Three chunks' worth of lines: three writes.
        for (unsigned i = 0; i < 3 * 65536 / 30; ++i) report.writeIntake(i % 1440, 2.0);
        report.flush();
        EXPECT_EQ(file.closeReport(error), c.closed) << name;
        if (c.closed == CloseStatus::kFailed) {
          EXPECT_EQ(error, platform::describe(kInjectedError)) << name;
        }
      } else {
        EXPECT_EQ(error, platform::describe(kInjectedError)) << name;
      }
    }
    EXPECT_GE(injected.made, c.failure.failOn) << name << ": the call was never made";
    if (c.closed == CloseStatus::kRenamed) continue;  // the plan stands; only its name was lost
    if (c.left == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(path)) << name;
    } else {
      EXPECT_EQ(slurp(path), c.left) << name;
    }
  }
  injected = {};
}

}  // namespace
}  // namespace taper
