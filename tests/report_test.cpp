#include "report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "number_format.h"
#include "report_intake.h"
#include "test_util.h"

namespace taper {
namespace {

using testing::lines;
using testing::reportBytes;
constexpr auto kCp = CodePage::kCp1251;
constexpr std::u8string_view kSeparator =
    u8"------------------------------------------------------";

// An intake line built by hand from its parts.
std::string intakeLine(unsigned minuteOfDay, double dose) {
  char time[2], minute[2], digits[kMaxNumberLength + 1];
  const std::u8string line =
      std::u8string(time, writeTwoDigits(time, static_cast<int>(minuteOfDay / 60))) + u8" : " +
      std::u8string(minute, writeTwoDigits(minute, static_cast<int>(minuteOfDay % 60))) +
      u8"  (V доза = " + std::u8string(digits, writeFixed<6>(digits, dose)) + u8")";
  return lines(kCp, {line});
}

struct TimeCase {
  unsigned minuteOfDay;
  std::u8string_view expected;
};

TEST(ReportIntake, TimesAndDose) {
  const TimeCase cases[] = {
      {8 * 60 + 5, u8"08 : 05  (V доза = 2.000000)"},
      {20 * 60 + 2, u8"20 : 02  (V доза = 2.000000)"},
      {0, u8"00 : 00  (V доза = 2.000000)"},
      {9 * 60 + 59, u8"09 : 59  (V доза = 2.000000)"},
      {23 * 60 + 10, u8"23 : 10  (V доза = 2.000000)"},
      {23 * 60 + 59, u8"23 : 59  (V доза = 2.000000)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reportBytes([&](Report& r) { r.writeIntake(c.minuteOfDay, 2.0); }),
              lines(kCp, {c.expected}))
        << c.minuteOfDay;
  }
}

TEST(ReportIntake, DoseBytesByHand) {
  // "доза" in code page 1251, then CR LF.
  EXPECT_EQ(reportBytes([](Report& r) { r.writeIntake(22 * 60 + 57, 0.927249); }),
            "22 : 57  (V \xE4\xEE\xE7\xE0 = 0.927249)\r\n");
}

TEST(ReportIntake, EachLineShowsItsOwnDose) {
  // Repeated doses are formatted once; a change of any bit must still show the dose of
  // that line, whatever its length.
  const double doses[] = {2.0,    2.0,    0.927249, 2.0, 720.0, 720.0,
                          1e-300, 1e-300, 600.5,    2.0, 2.0,   std::nextafter(2.0, 3.0),
                          2.0};
  std::string expected;
  unsigned minute = 8 * 60;
  for (double dose : doses) {
    expected += intakeLine(minute, dose);
    minute += 7;
  }
  EXPECT_EQ(reportBytes([&](Report& r) {
              unsigned m = 8 * 60;
              for (double dose : doses) {
                r.writeIntake(m, dose);
                m += 7;
              }
            }),
            expected);
}

TEST(ReportRateBlock, SeparatorRateSeparator) {
  EXPECT_EQ(reportBytes([](Report& r) { r.writeRateBlock(0.5); }),
            lines(kCp, {kSeparator, u8"Темп снижения, на 0.500000 табл в неделю", kSeparator}));
}

TEST(ReportDayClose, EveryWeekdayInTheAccusative) {
  const std::u8string_view names[] = {u8"понедельник", u8"вторник", u8"среду",      u8"четверг",
                                      u8"пятницу",     u8"субботу", u8"воскресенье"};
  for (Weekday day = 0; day < kDaysPerWeek; ++day) {
    const std::u8string line = u8"^ На " + std::u8string(names[day]) + u8" ^ надо 4 половинок";
    EXPECT_EQ(reportBytes([&](Report& r) { r.writeDayClose(day, 4); }),
              lines(kCp, {line, kSeparator}))
        << day;
  }
}

TEST(ReportWeekClose, HalvesAndTablets) {
  EXPECT_EQ(reportBytes([](Report& r) {
              r.writeWeekClose(7);
              r.writeWeekClose(4);
            }),
            lines(kCp, {u8"^ На эту ^ неделю надо 7 половинок(3.5 таблеток)", kSeparator,
                        u8"^ На эту ^ неделю надо 4 половинок(2.0 таблеток)", kSeparator}));
}

class ReportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("taper-report-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ReportFile, TruncatesAndWritesExactBytes) {
  const auto path = (dir_ / "table.txt").string();
  auto old = std::fopen(path.c_str(), "wb");
  std::fputs("an old plan that must go\n", old);
  std::fclose(old);

  Report report;
  std::string error;
  ASSERT_EQ(report.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  report.clearOldPlan();
  std::string expected;
  // Enough lines to pass through the buffer several times.
  for (unsigned i = 0; i < 5000; ++i) {
    report.writeIntake(i % 1440, (i + 1) / 1000.0);
    expected += intakeLine(i % 1440, (i + 1) / 1000.0);
  }
  ASSERT_EQ(report.closeReport(error), CloseStatus::kWritten) << error;
  auto in = std::fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(testing::readAll(in), expected);
  std::fclose(in);
}

TEST_F(ReportFile, RepeatedDoseThroughManyWrites) {
  // A repeated dose's text is copied into the buffer whatever lies there: lines of 31
  // bytes, then of 30 with one dose for three writes: over the 30 starts, every place of a
  // line against the end of a write.
  for (int start = 0; start < 30; ++start) {
    const auto path = (dir_ / "table.txt").string();
    Report report;
    std::string error;
    ASSERT_EQ(report.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
    std::string expected;
    for (int i = 0; i < start + 6600; ++i) {
      const double dose = i < start ? 10.0 : 2.0;  // two digits before the point: one byte more
      const auto minute = static_cast<unsigned>(i % 1440);
      report.writeIntake(minute, dose);
      expected += intakeLine(minute, dose);
    }
    ASSERT_EQ(report.closeReport(error), CloseStatus::kWritten) << error;
    auto in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    const std::string written = testing::readAll(in);
    std::fclose(in);
    // Where they part, rather than a megabyte of both.
    const auto at = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    ASSERT_TRUE(written == expected)
        << start << " lines of 31 bytes; from byte " << (at.first - written.begin()) << ": "
        << written.substr(at.first - written.begin(), 40);
  }
}

TEST_F(ReportFile, CannotCreateGivesTheReason) {
  Report report;
  std::string error;
  EXPECT_EQ(report.openReport((dir_ / "missing" / "table.txt").string().c_str(), error),
            OpenStatus::kFailed);
  EXPECT_FALSE(error.empty());
}

TEST_F(ReportFile, OldPlanStaysUntilCleared) {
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
    Report report;
    ASSERT_EQ(report.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
    EXPECT_EQ(report.closeReport(error), CloseStatus::kWritten) << error;
  }
  EXPECT_EQ(contents(), oldPlan) << "opened and closed without a plan";

  // A plan shorter than the old one leaves nothing of it behind.
  Report report;
  ASSERT_EQ(report.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  report.clearOldPlan();
  report.writeRateBlock(0.5);
  ASSERT_EQ(report.closeReport(error), CloseStatus::kWritten) << error;
  EXPECT_EQ(contents(), reportBytes([](Report& r) { r.writeRateBlock(0.5); }));

  // A missing file is created empty.
  std::filesystem::remove(path);
  {
    Report created;
    ASSERT_EQ(created.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
    EXPECT_EQ(created.closeReport(error), CloseStatus::kWritten) << error;
  }
  EXPECT_EQ(contents(), "");
}

TEST_F(ReportFile, HeldAgainstASecondWriterUntilClosed) {
  const auto path = (dir_ / "table.txt").string();
  std::string error;
  Report first;
  ASSERT_EQ(first.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  {
    Report second;
    EXPECT_EQ(second.openReport(path.c_str(), error), OpenStatus::kInUse);
  }
  ASSERT_EQ(first.closeReport(error), CloseStatus::kWritten) << error;
  Report third;
  EXPECT_EQ(third.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
}

// Whether table.txt still names the held file: after the answers, a plan for a file that
// was moved or replaced must go to what is called table.txt instead.
TEST_F(ReportFile, KnowsWhetherTheNameStillPointsToIt) {
  const auto path = (dir_ / "table.txt").string();
  const auto other = (dir_ / "other.txt").string();
  std::fclose(std::fopen(other.c_str(), "wb"));
  std::string error;
  Report report;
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
TEST(ReportFullDisk, WriteFailureIsReportedAtClose) {
  Report report;
  std::string error;
  ASSERT_EQ(report.openReport("/dev/full", error), OpenStatus::kOpened);
  report.writeRateBlock(0.5);
  EXPECT_EQ(report.closeReport(error), CloseStatus::kFailed);
  EXPECT_NE(error.find("space"), std::string::npos) << error;
}
#endif

}  // namespace
}  // namespace taper
