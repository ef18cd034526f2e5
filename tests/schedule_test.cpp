/*
 * Runs the taper schedule on chosen inputs with its report kept in memory, and compares the reason
 * for its end, its counts and its text with what the plan's rules give. The early tests go through
 * one helper, which runs the plan, splits the bytes into lines and drops the opening rate block,
 * so that expected lists start at the first line after it. The later tests compare whole reports
 * byte for byte with a plainly written loop over pseudo-random inputs. That loop takes its
 * arithmetic as a template parameter, so the same rules can be checked against the exact functions
 * and, on x86-64, against extended precision. A last table checks the edges of the night hours.
 */
#include "engine/schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

#include "engine/plan_arithmetic.h"
#include "engine/report.h"
#include "engine/report_half.h"
#include "test_util.h"

namespace taper {
namespace {

// One finished run: why it ended, the counts it returned and what it wrote after the first rate
// block. The end is also inside the summary and is copied out because most tests ask for it.
struct Plan {
  ScheduleEnd end;
  PlanSummary summary;
  std::vector<std::string> lines;  // code page 1251, without the CR LF
};

// Runs the schedule into memory and cuts the bytes at each CR LF. The opening rate block is
// rendered a second time on its own, compared with the start of the report, and then its three
// lines are removed.
Plan plan(const TaperInputs& inputs) {
  Plan result{};
  const std::string bytes =
      testing::reportBytes([&](Report& report) { result.summary = runSchedule(inputs, report); });
  result.end = result.summary.end;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    EXPECT_NE(end, std::string_view::npos) << "a line without CR LF";
    // The expectation above only records a failure, and an ASSERT cannot be used in a function
    // that returns a value. Without this break, npos + 2 would wrap round to 1 and the loop would
    // go on one byte at a time, adding a false line at each step.
    if (end == std::string_view::npos) break;
    result.lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  // Every plan opens with its rate block; the cases here are about what follows it.
  const std::string header =
      testing::reportBytes([&](Report& report) { report.writeRateBlock(inputs.weeklyReduction); });
  EXPECT_EQ(bytes.substr(0, header.size()), header) << "the first rate block";
  // The size is checked because a report too short for its rate block would put begin() + 3 past
  // the end; the comparison above has already reported such a case.
  if (result.lines.size() >= 3) result.lines.erase(result.lines.begin(), result.lines.begin() + 3);
  return result;
}

// Encodes the text in the report's code page. testing::lines ends each line with CR LF, so the
// last two bytes are cut to match the lines kept in Plan.
std::string line(std::u8string_view text) {
  std::string out = testing::lines(CodePage::kCp1251, {text});
  out.resize(out.size() - 2);
  return out;
}

std::vector<std::string> lines(const std::vector<std::u8string_view>& texts) {
  std::vector<std::string> out;
  for (auto t : texts) out.push_back(line(t));
  return out;
}

const std::u8string_view kSep = u8"------------------------------------------------------";

// Weekdays count from 0 for Monday to 6 for Sunday. The hour may pass 23: 25 starts the plan at
// 01:00 on the day after the given weekday, which several tests rely on.
TaperInputs inputs(double dose, Weekday weekday, int hour, int minute, double reduction, int days) {
  return TaperInputs{dose, weekday, hour, minute, reduction, days};
}

// The rate block is still written for these doses, but plan() has removed it, so an empty list
// means that no half and no total followed. Negative zero is in the list because it too fails dose
// > 0.
TEST(ScheduleEnds, NoDoseWritesNothing) {
  for (double dose : {0.0, -0.0, -1.0}) {
    const Plan p = plan(inputs(dose, 0, 8, 0, 0.5, 3));
    EXPECT_EQ(p.end, ScheduleEnd::kDoseUsedUp);
    EXPECT_TRUE(p.lines.empty());
  }
}

TEST(ScheduleEnds, DoseUsedUpMidDayClosesTheDayAndTheWeek) {
  // The reduction that takes the dose to exactly zero in double leaves 2^-60 in extended,
  // so one more half is placed, shown as 0.000000.
  const Plan p = plan(inputs(1, 0, 8, 0, 14, 3));
  // One tablet gives a gap of 1440 / 2 = 720 minutes, and 720 · 14 / 10080 takes off the whole
  // tablet. The gap after the tiny remainder is far beyond the clock, but the reduction over it
  // makes the dose negative, so the plan must end as used up and not at the clock's limit.
  EXPECT_EQ(p.end, ScheduleEnd::kDoseUsedUp);
  EXPECT_EQ(p.lines, lines({u8"08 : 00  (V доза = 1.000000)", u8"20 : 00  (V доза = 0.000000)",
                            u8"^ На понедельник ^ надо 2 половинок", kSep,
                            u8"^ На эту ^ неделю надо 2 половинок(1.0 таблеток)", kSep}));
}

TEST(ScheduleEnds, BudgetOfZeroActsAsOne) {
  const Plan one = plan(inputs(2, 0, 8, 0, 0.25, 1));
  // INT_MIN cannot be counted down without signed overflow, so the budget has to be raised to one
  // before a day is taken from it.
  for (int days : {0, -5, INT_MIN}) {
    const Plan p = plan(inputs(2, 0, 8, 0, 0.25, days));
    EXPECT_EQ(p.end, ScheduleEnd::kDaysUsedUp);
    EXPECT_EQ(p.lines, one.lines) << days;
  }
  // Monday is not the end of a week, so a budget used up there closes the day alone: the last two
  // lines are its total and a separator, with no week total.
  EXPECT_EQ(one.lines.back(), line(kSep));
  EXPECT_EQ(one.lines[one.lines.size() - 2], line(u8"^ На понедельник ^ надо 3 половинок"));
}

TEST(ScheduleEnds, GapOfWholeWeeksEndsByTheBudget) {
  // 1/14 tablet a day: one half a week, always on the same weekday; each is a day of its own.
  const Plan p = plan(inputs(1.0 / 14, 0, 0, 0, 0, 3));
  EXPECT_EQ(p.end, ScheduleEnd::kDaysUsedUp);
  EXPECT_EQ(std::count(p.lines.begin(), p.lines.end(), line(u8"00 : 00  (V доза = 0.071429)")), 3);
  // Each half brings five lines: its own, the day total, a separator, the week total and a
  // separator. The second and third weeks also open with a rate block of three lines, so 15 + 6 =
  // 21.
  EXPECT_EQ(p.lines.size(), 3u * 5 + 2 * 3);
}

TEST(ScheduleEnds, GrowingDoseStopsAboveTheLimit) {
  // 700 tablets: a half every 1.03 minutes, and 10^5 tablets more each week, about 10.3
  // more at each half: the second dose is above 710, the third above 720 and not taken.
  const Plan p = plan(inputs(700, 0, 0, 0, -100000, 30));
  EXPECT_EQ(p.end, ScheduleEnd::kDoseLimit);
  // Passing the limit closes neither the day nor the week, unlike a used-up dose, so no totals
  // follow the two halves.
  EXPECT_EQ(p.lines,
            lines({u8"00 : 00  (V доза = 700.000000)", u8"00 : 01  (V доза = 710.204082)"}));
}

TEST(ScheduleEnds, DoseTooSmallForTheClock) {
  const Plan p = plan(inputs(1e-310, 0, 0, 0, 0, 3));
  // The gap after this half, 1440 / (2 · 1e-310) minutes, is larger than the largest double, about
  // 1.8e308, so the second half has no time at all. The plan stops there without totals.
  EXPECT_EQ(p.end, ScheduleEnd::kClockLimit);
  EXPECT_EQ(p.lines, lines({u8"00 : 00  (V доза = 0.000000)"}));
}

// A full disk: the plan stops at the first failed write instead of formatting 27 MB for
// nothing.
TEST(ScheduleEnds, FirstFailedWriteStopsThePlan) {
  testing::RefusingSink disk;
  Report report(disk);
  EXPECT_EQ(runSchedule(inputs(10, 0, 8, 0, 0, 36500), report).end, ScheduleEnd::kReportFailed);
  EXPECT_TRUE(report.failed());
  EXPECT_FALSE(report.flush());
  // A single call shows that neither the lines after the refusal nor the flush() above handed the
  // sink anything more.
  EXPECT_EQ(disk.calls, 1);
}

// What the run tells the user it wrote: the halves' lines, and the days that have one.
TEST(ScheduleEnds, CountsHalvesAndDaysWithAHalf) {
  const struct {
    TaperInputs in;
    std::int64_t halves;
    // Days that hold at least one half, not days taken from the budget: the start at hour 25
    // spends its only day and still counts 0.
    int days;
  } cases[] = {
      {inputs(1, 6, 22, 30, 0.5, 2), 3, 2},     // Sunday evening, then Monday
      {inputs(1.0 / 16, 6, 8, 0, 0, 2), 2, 2},  // a gap over an empty week
      {inputs(1, 6, 25, 0, 0.5, 1), 0, 0},      // the start day closed before any half
      {inputs(0, 0, 8, 0, 0.5, 3), 0, 0},       // no dose
      {inputs(1, 0, 8, 0, 14, 3), 2, 1},        // the dose used up on the first day
  };
  for (const auto& c : cases) {
    const Plan p = plan(c.in);
    EXPECT_EQ(p.summary.halves, c.halves) << c.in.startDose;
    EXPECT_EQ(p.summary.daysWithAHalf, c.days) << c.in.startDose;
    // Counts the halves again from the text. A half's line has " : " right after its two-digit
    // hour, at position 2, where the totals, rates and separators have none.
    EXPECT_EQ(std::count_if(p.lines.begin(), p.lines.end(),
                            [](const std::string& l) { return l.find(" : ") == 2; }),
              c.halves);
  }
}

// The gap after a half is 1440 / (2 · dose) minutes, here 360, and the dose then falls by the part
// of the weekly reduction that belongs to that gap, a week being 10080 minutes.
TEST(ScheduleArithmetic, SecondHalfOfTwoTablets) {
  const Plan p = plan(inputs(2, 0, 8, 0, 0.25, 3));
  ASSERT_GE(p.lines.size(), 2u);
  EXPECT_EQ(p.lines[0], line(u8"08 : 00  (V доза = 2.000000)"));
  // 2 - 360 · 0.25 / 10080 = 1.99107142...
  EXPECT_EQ(p.lines[1], line(u8"14 : 00  (V доза = 1.991071)"));
}

TEST(ScheduleArithmetic, ZeroReductionKeepsEveryGap) {
  // Three tablets: a half every 240 minutes, from 01:00.
  const Plan p = plan(inputs(3, 2, 1, 0, 0, 1));
  // The seventh half would come at 01:00 + 6 · 240 minutes, which is 01:00 on Thursday. It closes
  // Wednesday, and that uses up the budget of one day before the half is written.
  EXPECT_EQ(p.lines, lines({u8"01 : 00  (V доза = 3.000000)", u8"05 : 00  (V доза = 3.000000)",
                            u8"09 : 00  (V доза = 3.000000)", u8"13 : 00  (V доза = 3.000000)",
                            u8"17 : 00  (V доза = 3.000000)", u8"21 : 00  (V доза = 3.000000)",
                            u8"^ На среду ^ надо 6 половинок", kSep}));
}

TEST(ScheduleArithmetic, HalfMinuteRoundsUp) {
  // 1440 / (2 · 480) = 1.5 minutes: halves at 0, 1.5, 3, 4.5 round to 0, 2, 3, 5.
  const Plan p = plan(inputs(480, 0, 0, 0, 0, 1));
  ASSERT_GE(p.lines.size(), 4u);
  EXPECT_EQ(p.lines[1], line(u8"00 : 02  (V доза = 480.000000)"));
  // Rounding applies to the clock and not to the running total: 1.5 + 1.5 is 3, while adding gaps
  // already rounded to 2 would give 00 : 04.
  EXPECT_EQ(p.lines[2], line(u8"00 : 03  (V доза = 480.000000)"));
  // 4.5 is the value that tells rounding half up from rounding half to even, which would give 00 :
  // 04 here; 1.5 becomes 2 either way.
  EXPECT_EQ(p.lines[3], line(u8"00 : 05  (V доза = 480.000000)"));
}

TEST(ScheduleWeeks, SundayEveningClosesDayAndWeekThenNewRateBlock) {
  // The gap of 720 minutes leads from Sunday 22:30 to Monday 10:30. The next is 1440 / (2 ·
  // 0.964286) = 746.67 minutes, so the clock reaches 22:56.67 and shows 22 : 57. Of the two
  // separators in a row, the first ends the week total and the second opens the new rate block.
  const Plan p = plan(inputs(1, 6, 22, 30, 0.5, 2));
  EXPECT_EQ(p.end, ScheduleEnd::kDaysUsedUp);
  EXPECT_EQ(
      p.lines,
      lines({u8"22 : 30  (V доза = 1.000000)", u8"^ На воскресенье ^ надо 1 половинок", kSep,
             u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)", kSep, kSep,
             u8"Темп снижения, на 0.500000 табл в неделю", kSep, u8"10 : 30  (V доза = 0.964286)",
             u8"22 : 57  (V доза = 0.927249)", u8"^ На понедельник ^ надо 2 половинок", kSep}));
}

TEST(ScheduleWeeks, StartPastMidnightOfSundayClosesEmptyDayAndWeek) {
  // Hour 25 is already Monday, so Sunday and its week are closed with no halves in them. That
  // spends the only day, and neither a new rate block nor a half may follow.
  const Plan one = plan(inputs(1, 6, 25, 0, 0.5, 1));
  EXPECT_EQ(one.end, ScheduleEnd::kDaysUsedUp);
  EXPECT_EQ(one.lines, lines({u8"^ На воскресенье ^ надо 0 половинок", kSep,
                              u8"^ На эту ^ неделю надо 0 половинок(0.0 таблеток)", kSep}));

  const Plan three = plan(inputs(1, 6, 25, 0, 0.5, 3));
  ASSERT_GT(three.lines.size(), 8u);
  EXPECT_EQ(three.lines[5], line(u8"Темп снижения, на 0.500000 табл в неделю"));
  EXPECT_EQ(three.lines[7], line(u8"01 : 00  (V доза = 1.000000)"));
}

TEST(ScheduleWeeks, GapsLongerThanADaySkipWeekdays) {
  // 0.25 tablet a day: a half every two days; Friday -> Sunday -> Tuesday (week closes).
  const Plan p = plan(inputs(0.25, 4, 12, 0, 0, 3));
  EXPECT_EQ(p.lines,
            lines({u8"12 : 00  (V доза = 0.250000)", u8"^ На пятницу ^ надо 1 половинок", kSep,
                   u8"12 : 00  (V доза = 0.250000)", u8"^ На воскресенье ^ надо 1 половинок", kSep,
                   u8"^ На эту ^ неделю надо 2 половинок(1.0 таблеток)", kSep, kSep,
                   u8"Темп снижения, на 0.000000 табл в неделю", kSep,
                   u8"12 : 00  (V доза = 0.250000)", u8"^ На вторник ^ надо 1 половинок", kSep}));
}

// Days and weeks close by the calendar: a later day closes the day, a later week (from
// Monday 00:00) the week, whatever the weekdays' order.
struct CloseCase {
  const char* name;
  TaperInputs in;
  ScheduleEnd end;
  // Expected text after the first rate block, held as views of string literals and encoded only
  // when compared.
  std::vector<std::u8string_view> lines;
};

TEST(ScheduleCloses, ByTheCalendar) {
  // Fits the cases with no reduction; the one with a reduction of 3.5 spells out its own rate
  // line.
  const std::u8string_view kRate = u8"Темп снижения, на 0.000000 табл в неделю";
  // Gaps follow from 1440 / (2 · dose): 1/14 tablet gives 7 days, 1/16 gives 8 and 1/32 gives 16.
  // From Sunday, day 6 of week 0, 8 days lead to day 14, a Monday in week 2, so week 1 is closed
  // empty; 16 days lead to day 22, a Tuesday in week 3, with two empty weeks between. In the last
  // case 1440 / 6e-7 is 2.4 billion minutes, more than an int holds.
  const CloseCase cases[] = {
      {"same weekday a week later: 1/14 tablet, Monday to Monday",
       inputs(1.0 / 14, 0, 8, 0, 0, 2),
       ScheduleEnd::kDaysUsedUp,
       {u8"08 : 00  (V доза = 0.071429)", u8"^ На понедельник ^ надо 1 половинок", kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)", kSep, kSep, kRate, kSep,
        u8"08 : 00  (V доза = 0.071429)", u8"^ На понедельник ^ надо 1 половинок", kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)", kSep}},
      {"later weekday in a later week: 1/16 tablet, Friday to the next week's Saturday",
       inputs(1.0 / 16, 4, 0, 0, 0, 1),
       ScheduleEnd::kDaysUsedUp,
       {u8"00 : 00  (V доза = 0.062500)", u8"^ На пятницу ^ надо 1 половинок", kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)", kSep}},
      {"first half a week after the start: Thursday, 7 days and 8 hours on",
       inputs(1, 3, 7 * 24 + 8, 0, 0, 2),
       ScheduleEnd::kDaysUsedUp,
       {u8"^ На четверг ^ надо 0 половинок", kSep,
        u8"^ На эту ^ неделю надо 0 половинок(0.0 таблеток)", kSep, kSep, kRate, kSep,
        u8"08 : 00  (V доза = 1.000000)", u8"20 : 00  (V доза = 1.000000)",
        u8"^ На четверг ^ надо 2 половинок", kSep}},
      {"first half days later in the same week: Monday, 49 hours on",
       inputs(1, 0, 49, 0, 0, 1),
       ScheduleEnd::kDaysUsedUp,
       {u8"^ На понедельник ^ надо 0 половинок", kSep}},
      {"budget ending mid-week: no week total",
       inputs(1, 1, 8, 0, 0, 2),
       ScheduleEnd::kDaysUsedUp,
       {u8"08 : 00  (V доза = 1.000000)", u8"20 : 00  (V доза = 1.000000)",
        u8"^ На вторник ^ надо 2 половинок", kSep, u8"08 : 00  (V доза = 1.000000)",
        u8"20 : 00  (V доза = 1.000000)", u8"^ На среду ^ надо 2 половинок", kSep}},
      {"dose running out: the last day and week closed",
       inputs(0.5, 6, 12, 0, 3.5, 5),
       ScheduleEnd::kDoseUsedUp,
       {u8"12 : 00  (V доза = 0.500000)", u8"^ На воскресенье ^ надо 1 половинок", kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)", kSep, kSep,
        u8"Темп снижения, на 3.500000 табл в неделю", kSep, u8"12 : 00  (V доза = 0.000000)",
        u8"^ На понедельник ^ надо 1 половинок", kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)", kSep}},
      {"gap over one empty week: 1/16 tablet, Sunday to the Monday of the week after next",
       inputs(1.0 / 16, 6, 8, 0, 0, 2),
       ScheduleEnd::kDaysUsedUp,
       {u8"08 : 00  (V доза = 0.062500)", u8"^ На воскресенье ^ надо 1 половинок", kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)", kSep, kSep, kRate, kSep,
        u8"^ На эту ^ неделю надо 0 половинок(0.0 таблеток)", kSep, kSep, kRate, kSep,
        u8"08 : 00  (V доза = 0.062500)", u8"^ На понедельник ^ надо 1 половинок", kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)", kSep}},
      {"gap over two empty weeks: 1/32 tablet, Sunday to the Tuesday three weeks on",
       inputs(1.0 / 32, 6, 12, 0, 0, 2),
       ScheduleEnd::kDaysUsedUp,
       {u8"12 : 00  (V доза = 0.031250)",
        u8"^ На воскресенье ^ надо 1 половинок",
        kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)",
        kSep,
        kSep,
        kRate,
        kSep,
        u8"^ На эту ^ неделю надо 0 половинок(0.0 таблеток)",
        kSep,
        kSep,
        kRate,
        kSep,
        u8"^ На эту ^ неделю надо 0 половинок(0.0 таблеток)",
        kSep,
        kSep,
        kRate,
        kSep,
        u8"12 : 00  (V доза = 0.031250)",
        u8"^ На вторник ^ надо 1 половинок",
        kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)",
        kSep}},
      {"days used up by the day closed before a gap: no empty weeks after it",
       inputs(1.0 / 16, 6, 8, 0, 0, 1),
       ScheduleEnd::kDaysUsedUp,
       {u8"08 : 00  (V доза = 0.062500)", u8"^ На воскресенье ^ надо 1 половинок", kSep,
        u8"^ На эту ^ неделю надо 1 половинок(0.5 таблеток)", kSep}},
      {"start moved two weeks past midnight: the week in between is empty",
       inputs(1, 3, 14 * 24 + 8, 0, 0, 2),
       ScheduleEnd::kDaysUsedUp,
       {u8"^ На четверг ^ надо 0 половинок", kSep,
        u8"^ На эту ^ неделю надо 0 половинок(0.0 таблеток)", kSep, kSep, kRate, kSep,
        u8"^ На эту ^ неделю надо 0 половинок(0.0 таблеток)", kSep, kSep, kRate, kSep,
        u8"08 : 00  (V доза = 1.000000)", u8"20 : 00  (V доза = 1.000000)",
        u8"^ На четверг ^ надо 2 половинок", kSep}},
      {"next half beyond the clock: no weeks after the last half",
       inputs(3e-7, 0, 0, 0, 0, 10),
       ScheduleEnd::kClockLimit,
       {u8"00 : 00  (V доза = 0.000000)"}},
  };
  for (const CloseCase& c : cases) {
    const Plan p = plan(c.in);
    EXPECT_EQ(p.end, c.end) << c.name;
    EXPECT_EQ(p.lines, lines(c.lines)) << c.name;
  }
}

// The plan's arithmetic, one operation at a time: the program's exact path and, on x86-64,
// the x87's extended format.
struct ExactArithmetic {
  static double interval(double dose) { return exact::intervalFor(dose); }
  static double sum(double a, double b) { return exact::roundedSum(a, b); }
  static double reduced(double dose, double interval, double reduction) {
    return exact::reducedDose(dose, interval, reduction);
  }
  // Gives the clock in whole minutes from midnight of the start day, with halves rounded up: 480 +
  // 361.5 becomes 842. The result has to fit an int.
  static int minute(int start, double elapsed) {
    return static_cast<int>(exact::truncatedHalfUpSum(start, elapsed));
  }
};

#if defined(__x86_64__) && LDBL_MANT_DIG == 64  // i386 may keep a double in x87 registers
// Each operation is done in long double, with its 64-bit mantissa, and an interval, sum or dose is
// rounded to double only on return. Rounding twice, to 64 bits and then to 53, can differ in the
// last bit from rounding once, so the casts belong exactly where they are.
struct X87Arithmetic {
  static double interval(double dose) {
    return static_cast<double>(1440 / (static_cast<long double>(dose) * 2));
  }
  static double sum(double a, double b) {
    return static_cast<double>(static_cast<long double>(a) + b);
  }
  static double reduced(double dose, double interval, double reduction) {
    long double r = static_cast<long double>(interval) * reduction;
    // The constant is rounded to double before it is widened, so it is not quite 1/10080: for 720
    // minutes at 14 tablets a week the product falls 2^-60 short of 1. Dividing by 10080 would
    // give exactly 1, and the half shown as 0.000000 would be lost.
    r = r * static_cast<long double>(1.0 / 10080);
    return static_cast<double>(static_cast<long double>(dose) - r);
  }
  static int minute(int start, double elapsed) {
    // The sum must stay in long double. With start 480 and elapsed 2^-52 below 1.5, a double sum
    // would round to 481.5 and give minute 482, while the extended sum stays below the half and
    // gives 481.
    long double clock = static_cast<long double>(start) + elapsed;
    clock = clock + 0.5L;
    return static_cast<int>(clock);
  }
};
#endif

// The loop written out as the plan defines it, every operation done anew and nothing
// remembered from one pass to the next: the schedule's shortcuts must not change a byte.
template <typename Arithmetic>
void writePlainReport(const TaperInputs& in, Report& report) {
  // Written before the dose is looked at, so a plan without a dose still has its rate block.
  report.writeRateBlock(in.weeklyReduction);
  double dose = in.startDose;
  double elapsed = 0;
  // The weekday named when a day is closed. It begins as the start weekday with day 0 of the plan,
  // so a start hour past 24 closes that day with no halves.
  Weekday prev = in.startWeekday;
  int prevDayOfPlan = 0, prevWeekOfPlan = in.startWeekday / 7;
  int day = 0, week = 0, daysLeft = std::max(in.dayBudget, 1);
  // Set when the budget ends the plan inside the loop, where the day has already been closed, so
  // that the code after the loop does not close it again.
  bool cut = false;
  // A dose of exactly kMaxDailyDose is still taken. The loop has no clock limit of its own, so it
  // is meant for inputs whose minutes fit an int.
  while (dose > 0 && dose <= kMaxDailyDose) {
    const int start = in.startHour * 60 + in.startMinute;
    const int t = Arithmetic::minute(start, elapsed);
    const int dayOfPlan = t / 1440;
    const Weekday weekday = (dayOfPlan + in.startWeekday) % 7;
    // Adding the start weekday makes weeks turn on Monday and not seven days after the start. A
    // Sunday start at hour 25 has t = 1500, so dayOfPlan is 1, the weekday is 7 % 7 = 0 and the
    // week is 7 / 7 = 1.
    const int weekOfPlan = (dayOfPlan + in.startWeekday) / 7;
    if (dayOfPlan > prevDayOfPlan) {
      // One day is taken for each day closed, however many calendar days the gap spans.
      --daysLeft;
      report.writeDayClose(prev, day);
      day = 0;
      if (weekOfPlan > prevWeekOfPlan) {
        report.writeWeekClose(week);
        week = 0;
      }
      // Checked after the totals but before the new rate block: a plan that ends here must not
      // open a week that gets no halves.
      if (daysLeft < 1) {
        cut = true;
        break;
      }
      if (weekOfPlan > prevWeekOfPlan) {
        report.writeRateBlock(in.weeklyReduction);
        // Covers only the weeks strictly between the two halves. From week 0 to week 2, the block
        // above opens week 1, and the single pass closes it with 0 halves and opens week 2.
        for (int w = prevWeekOfPlan + 1; w < weekOfPlan; ++w) {
          report.writeWeekClose(0);
          report.writeRateBlock(in.weeklyReduction);
        }
      }
    }
    // Counted after any closing, so that this half belongs to the day and week it falls in and not
    // to those just totalled.
    ++week;
    ++day;
    prev = weekday;
    prevDayOfPlan = dayOfPlan;
    prevWeekOfPlan = weekOfPlan;
    report.writeHalf(static_cast<unsigned>(t % 1440), dose);
    // The interval depends on the dose just written, and both the clock and the reduction use it,
    // so the dose is changed last.
    const double interval = Arithmetic::interval(dose);
    elapsed = Arithmetic::sum(elapsed, interval);
    dose = Arithmetic::reduced(dose, interval, in.weeklyReduction);
  }
  // Only a used-up dose closes the last day and week here; one above the limit leaves them without
  // totals. A start dose that was never positive has no day to close.
  if (!cut && !(dose > 0) && in.startDose > 0) {
    report.writeDayClose(prev, day);
    report.writeWeekClose(week);
  }
}

template <typename Arithmetic>
void expectSameReportAsThePlainLoop(int cases) {
  // The fixed seed repeats the same cases on each run with a given standard library, so a failure
  // can be reproduced. Both instantiations of this function draw the same inputs.
  std::mt19937_64 random(20261213);
  const double roundDoses[] = {0.75, 1, 1.5, 2, 2.5, 3, 4, 6, 10, 12.5, 24, 30, 0.25, 0.4, 720};
  // A reduction of 14 uses up one tablet in its first gap, and a negative one makes the dose grow,
  // so a start at 720 passes the limit at the next half.
  const double roundReductions[] = {0, -0.0, 0.25, 0.5, 1, 14, -0.5, 1e-12};
  auto pick = [&](const auto& values) {
    return values[std::uniform_int_distribution<std::size_t>(0, std::size(values) - 1)(random)];
  };
  auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  auto integer = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int i = 0; i < cases; ++i) {
    // Half of the cases with doses and reductions as typed, half with arbitrary bits: mostly
    // everyday doses, some below half a tablet (gaps beyond a day, some beyond a week), some
    // close to 720.
    const bool round = i % 2 == 0;
    // Independent of the parity of i, so every ten cases bring five arbitrary ones, one for each
    // remainder: one small dose, one near 720 and three everyday ones.
    const int range = i % 5;
    const double dose = round        ? pick(roundDoses)
                        : range == 0 ? uniform(0.03, 0.5)
                        : range == 1 ? uniform(700, 720)
                                     : uniform(0.6, 30);
    // Braces make the draws run from left to right, an order that function arguments would not
    // have. Hours up to 47 let the start fall on the following day.
    const TaperInputs in{dose,
                         integer(0, 6),
                         integer(0, 47),
                         integer(0, 59),
                         round || i % 3 == 0 ? pick(roundReductions) : uniform(-2, 6),
                         integer(1, 40)};
    const std::string written =
        testing::reportBytes([&](Report& report) { runSchedule(in, report); });
    const std::string_view fast = written;
    const std::string plain =
        testing::reportBytes([&](Report& report) { writePlainReport<Arithmetic>(in, report); });
    if (fast == plain) continue;
    // The line where they part, rather than two whole reports.
    const auto at = std::mismatch(fast.begin(), fast.end(), plain.begin(), plain.end());
    // Steps back from the first differing byte to the last newline, or to the start of the report
    // if there is none, so that the message shows a line from its beginning.
    const auto from = fast.rfind('\n', static_cast<std::size_t>(at.first - fast.begin()));
    const auto start = from == std::string_view::npos ? 0 : from + 1;
    // Seventeen significant digits identify a double exactly, so the printed inputs can be run
    // again as they were. FAIL also returns, so the first difference ends the test.
    FAIL() << std::setprecision(17) << "dose " << in.startDose << ", weekday " << in.startWeekday
           << ", " << in.startHour << ':' << in.startMinute << ", reduction " << in.weeklyReduction
           << ", days " << in.dayBudget << ": differs from\n"
           << fast.substr(start, 40) << "\ninstead of\n"
           << std::string_view(plain).substr(start, 40);
  }
}

TEST(ScheduleArithmetic, SameReportAsThePlainLoop) {
  expectSameReportAsThePlainLoop<ExactArithmetic>(600);
}

#if defined(__x86_64__) && LDBL_MANT_DIG == 64  // i386 may keep a double in x87 registers
// Runs on the same inputs as the test above, so the schedule's report has to match real extended
// arithmetic as well as the exact functions.
TEST(ScheduleArithmetic, SameReportAsTheX87) { expectSameReportAsThePlainLoop<X87Arithmetic>(600); }
#endif

}  // namespace
}  // namespace taper

namespace taper {
namespace {

// Night is 23:00 to 07:00: the minutes on either side of each edge.
TEST(Schedule, NightIsFromElevenToSeven) {
  // Night passes over midnight, so it is two ranges of minutes: from 1380 up, and below 420.
  // Minute 1380 is already night and minute 420 is already day.
  const std::pair<unsigned, bool> minutes[] = {
      {0, true},       {6 * 60 + 59, true},  {7 * 60, false}, {22 * 60 + 59, false},
      {23 * 60, true}, {23 * 60 + 59, true}, {12 * 60, false}};
  for (const auto& [minute, night] : minutes) EXPECT_EQ(isNight(minute), night) << minute;
}

}  // namespace
}  // namespace taper
