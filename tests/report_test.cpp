#include "report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "number_format.h"
#include "test_util.h"

namespace taper {
namespace {

using testing::lines;
constexpr auto kCp = CodePage::kCp1251;
constexpr std::u8string_view kSeparator =
    u8"------------------------------------------------------";

struct TimeCase {
  int hour, minute;
  std::u8string_view expected;
};

TEST(ReportIntake, TimesAndDose) {
  const TimeCase cases[] = {
      {8, 5, u8"08 : 05  (V доза = 2.000000)"},   {20, 2, u8"20 : 02  (V доза = 2.000000)"},
      {0, 0, u8"00 : 00  (V доза = 2.000000)"},   {9, 59, u8"09 : 59  (V доза = 2.000000)"},
      {23, 10, u8"23 : 10  (V доза = 2.000000)"}, {-1, -5, u8"0-1 : 0-5  (V доза = 2.000000)"},
  };
  for (const auto& c : cases) {
    Report report;
    report.writeIntake(c.hour, c.minute, 2.0);
    EXPECT_EQ(report.contents(), lines(kCp, {c.expected})) << c.hour << ':' << c.minute;
  }
}

TEST(ReportIntake, DoseBytesByHand) {
  Report report;
  report.writeIntake(22, 57, 0.927249);
  // "доза" in code page 1251, then CR LF.
  EXPECT_EQ(report.contents(), "22 : 57  (V \xE4\xEE\xE7\xE0 = 0.927249)\r\n");
}

TEST(ReportIntake, EachLineShowsItsOwnDose) {
  // Repeated doses are formatted once; a change of any bit, or a number too long to keep,
  // must still show the dose of that line.
  const double doses[] = {2.0,  2.0, 0.927249, 2.0,   0.0, -0.0,
                          -0.0, 0.0, 1e300,    1e300, 2.0, std::nextafter(2.0, 3.0),
                          2.0};
  Report report;
  std::string expected;
  int minute = 0;
  for (double dose : doses) {
    report.writeIntake(8, minute, dose);
    char time[2], digits[kMaxNumberLength + 1];
    const std::u8string line = u8"08 : " + std::u8string(time, writeTwoDigits(time, minute)) +
                               u8"  (V доза = " +
                               std::u8string(digits, writeFixed<6>(digits, dose)) + u8")";
    expected += lines(kCp, {line});
    minute += 7;
  }
  EXPECT_EQ(report.contents(), expected);
}

TEST(ReportRateBlock, SeparatorRateSeparator) {
  Report report;
  report.writeRateBlock(0.5);
  EXPECT_EQ(report.contents(),
            lines(kCp, {kSeparator, u8"Темп снижения, на 0.500000 табл в неделю", kSeparator}));
}

TEST(ReportDayClose, EveryWeekdayInTheAccusative) {
  const std::u8string_view names[] = {u8"понедельник", u8"вторник", u8"среду",      u8"четверг",
                                      u8"пятницу",     u8"субботу", u8"воскресенье"};
  for (Weekday day = 0; day < kDaysPerWeek; ++day) {
    Report report;
    report.writeDayClose(day, 4);
    const std::u8string line = u8"^ На " + std::u8string(names[day]) + u8" ^ надо 4 половинок";
    EXPECT_EQ(report.contents(), lines(kCp, {line, kSeparator})) << day;
  }
}

TEST(ReportDayClose, WeekdayOutsideTheTableFailsTheReport) {
  for (Weekday day : {-1, 7, 1000}) {
    Report report;
    report.writeDayClose(day, 1);
    EXPECT_EQ(report.contents(), "");
    std::string error;
    EXPECT_FALSE(report.closeReport(error)) << day;
    EXPECT_FALSE(error.empty());
  }
}

TEST(ReportWeekClose, HalvesAndTablets) {
  Report report;
  report.writeWeekClose(7);
  report.writeWeekClose(4);
  EXPECT_EQ(report.contents(),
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
  for (int i = 0; i < 5000; ++i) {
    report.writeIntake(i % 24, i % 60, i / 1000.0);
    Report single;
    single.writeIntake(i % 24, i % 60, i / 1000.0);
    expected += single.contents();
  }
  ASSERT_TRUE(report.closeReport(error)) << error;
  auto in = std::fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(testing::readAll(in), expected);
  std::fclose(in);
}

TEST_F(ReportFile, RepeatedDoseThroughManyWrites) {
  // A repeated dose's text is copied from an earlier line in the buffer, which must not
  // be one that went out with a write, and whose place the buffer then fills again. Lines
  // of 31 bytes, then of 30 with one dose for three writes: over the 30 starts, every
  // place of a line against the end of a write.
  for (int start = 0; start < 30; ++start) {
    const auto path = (dir_ / "table.txt").string();
    Report report;
    std::string error;
    ASSERT_EQ(report.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
    std::string expected;
    for (int i = 0; i < start + 6600; ++i) {
      const int hour = i < start ? 100 : i % 24;  // a three-digit hour: one byte more
      Report single;
      report.writeIntake(hour, i % 60, 2.0);
      single.writeIntake(hour, i % 60, 2.0);
      expected += single.contents();
    }
    ASSERT_TRUE(report.closeReport(error)) << error;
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
    EXPECT_TRUE(report.closeReport(error)) << error;
  }
  EXPECT_EQ(contents(), oldPlan) << "opened and closed without a plan";

  // A plan shorter than the old one leaves nothing of it behind.
  Report report;
  ASSERT_EQ(report.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
  report.clearOldPlan();
  report.writeRateBlock(0.5);
  ASSERT_TRUE(report.closeReport(error)) << error;
  Report expected;
  expected.writeRateBlock(0.5);
  EXPECT_EQ(contents(), expected.contents());

  // A missing file is created empty.
  std::filesystem::remove(path);
  {
    Report created;
    ASSERT_EQ(created.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
    EXPECT_TRUE(created.closeReport(error)) << error;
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
  ASSERT_TRUE(first.closeReport(error)) << error;
  Report third;
  EXPECT_EQ(third.openReport(path.c_str(), error), OpenStatus::kOpened) << error;
}

#ifdef __linux__
TEST(ReportFullDisk, WriteFailureIsReportedAtClose) {
  Report report;
  std::string error;
  ASSERT_EQ(report.openReport("/dev/full", error), OpenStatus::kOpened);
  report.writeRateBlock(0.5);
  EXPECT_FALSE(report.closeReport(error));
  EXPECT_NE(error.find("space"), std::string::npos) << error;
}
#endif

}  // namespace
}  // namespace taper
