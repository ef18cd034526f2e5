#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "calendar/calendar_text.h"
#include "calendar/reminders.h"
#include "engine/schedule.h"
#include "test_util.h"

namespace taper {
namespace {

TEST(CalendarTexts, DoseText) {
  // Two decimals, ties to even as in the report; 1.005 is a little below the tie.
  for (const auto& [dose, text] :
       std::initializer_list<std::pair<double, const char*>>{{1.73, "1.73"},
                                                             {0.125, "0.12"},
                                                             {0.375, "0.38"},
                                                             {1.005, "1.00"},
                                                             {720, "720.00"},
                                                             {0.1, "0.10"},
                                                             {0.0995, "0.100"},
                                                             {0.0455, "0.045"},
                                                             {0.0004, "0.000"}}) {
    EXPECT_EQ(testing::plain(doseText(dose)), text);
  }
}

// A plan written both ways: the report alone, and the report with its calendar.
struct Recorded {
  std::string bytes;
  std::string plain;  // the same plan through the report alone
  PlanCalendar calendar;
  PlanSummary summary;
};

Recorded record(const TaperInputs& inputs) {
  Recorded r;
  r.bytes = testing::reportBytes(
      [&](Report& report) { r.summary = recordPlan(inputs, report, r.calendar); });
  r.plain = testing::reportBytes([&](Report& report) { runSchedule(inputs, report); });
  return r;
}

std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    out.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

std::string cp1251(std::u8string_view text) {
  std::string bytes = testing::lines(CodePage::kCp1251, {text});
  bytes.resize(bytes.size() - 2);  // without its CR LF
  return bytes;
}

// Every event the calendar keeps against the line it stands for: each half against its
// half's line (minute and dose), each day begun against its day line (weekday, and the count
// its halves make up), each week against its week line (the count its days' halves make
// up). Only the last day and week may go without a line: a plan cut short closes neither.
void expectEventsMatchLines(const TaperInputs& inputs) {
  const Recorded r = record(inputs);
  ASSERT_EQ(r.bytes, r.plain) << "the recorder changed the report";
  const PlanCalendar& calendar = r.calendar;
  ASSERT_TRUE(calendar.complete());
  const std::string halfMark = cp1251(u8"  (V доза = ");
  const std::string dayMark = cp1251(u8"^ На ");
  const std::string weekMark = cp1251(u8"^ На эту ^ неделю надо ");
  const char* const names[] = {"понедельник", "вторник", "среду",      "четверг",
                               "пятницу",     "субботу", "воскресенье"};
  std::size_t half = 0;
  std::size_t dayLine = 0;
  unsigned week = 0;
  std::int64_t nights = 0;  // halves' lines from "23 : 00" to "06 : 59"
  for (const std::string& line : splitLines(r.bytes)) {
    if (line.find(halfMark) == 7) {
      const int hour = std::stoi(line.substr(0, 2));
      nights += hour == 23 || hour < 7;
      ASSERT_LT(half, calendar.minutes().size()) << line;
      const unsigned minute = calendar.minutes()[half];
      char time[16];
      std::snprintf(time, sizeof time, "%02u : %02u", minute / 60, minute % 60);
      EXPECT_EQ(line.substr(0, 7), time) << "half " << half;
      char dose[64];
      std::snprintf(dose, sizeof dose, "%.6f)", calendar.doses()[half]);
      EXPECT_EQ(line.substr(7 + halfMark.size()), dose) << "half " << half;
      ++half;
    } else if (line.starts_with(weekMark)) {
      ASSERT_LE(week, calendar.weekOf(calendar.lastDay())) << line;
      const int written = std::stoi(line.substr(weekMark.size()));
      long kept = 0;
      for (const PlanCalendar::Day& day : calendar.days()) {
        if (calendar.weekOf(day.day) != week) continue;
        const auto [first, end] = calendar.halvesOn(day.day);
        kept += end - first;
      }
      EXPECT_EQ(kept, written) << "week " << week;
      ++week;
    } else if (line.starts_with(dayMark)) {
      ASSERT_LT(dayLine, calendar.days().size()) << line;
      const PlanCalendar::Day& day = calendar.days()[dayLine];
      const int weekday = int((day.day + unsigned(inputs.startWeekday)) % 7);
      const std::string expected =
          dayMark + cp1251(reinterpret_cast<const char8_t*>(names[weekday]));
      EXPECT_TRUE(line.starts_with(expected)) << "day " << day.day;
      const int written = std::stoi(line.substr(line.rfind(' ', line.size() - 12)));
      const auto [first, end] = calendar.halvesOn(day.day);
      EXPECT_EQ(long(end - first), written) << "day " << day.day;
      ++dayLine;
    }
  }
  EXPECT_EQ(half, calendar.minutes().size());
  EXPECT_EQ(r.summary.nightHalves, nights);
  EXPECT_GE(dayLine + 1, calendar.days().size());
  EXPECT_GE(week + 1, calendar.weekOf(calendar.lastDay()) + 1);
}

TEST(CalendarEvents, MatchTheLinesOfThePlan) {
  const TaperInputs cases[] = {
      {2, 0, 8, 0, 0.25, 3},      // falls; stops by the days within the week
      {1, 6, 22, 30, 0.5, 2},     // Sunday evening: a week closed after one half
      {2, 2, 8, 0, 0.25, 60},     // weeks on end
      {1, 0, 8, 0, 14, 3},        // the dose runs out within a day
      {0.3, 3, 6, 0, 0, 12},      // gaps over a day: days without a half
      {1.0 / 14, 0, 0, 0, 0, 3},  // a gap of whole weeks
      {0.05, 4, 0, 0, 0, 4},      // gaps over a week: weeks without a half
      {1, 6, 25, 0, 0.5, 3},      // moved past midnight, from Sunday
      {1, 6, 25, 0, 0.5, 1},      // the same, stopped by the days before a half
      {1, 2, 24 * 9, 0, 0, 5},    // moved nine days on
      {0, 0, 8, 0, 0.25, 3},      // no dose
      {10, 0, 0, 0, 0, 400},      // constant
      {3, 5, 23, 59, -0.5, 30},   // growing
  };
  for (const TaperInputs& inputs : cases) {
    SCOPED_TRACE(testing::plain(u8"dose ") + std::to_string(inputs.startDose) + " weekday " +
                 std::to_string(inputs.startWeekday) + " hour " + std::to_string(inputs.startHour) +
                 " days " + std::to_string(inputs.dayBudget));
    expectEventsMatchLines(inputs);
  }
}

TEST(CalendarRows, RunsOfWeeksWithoutAHalfAreFolded) {
  // A twentieth of a tablet: a half every 10 days, so two weeks in three have one.
  const Recorded r = record({0.05, 0, 0, 0, 0, 6});
  std::vector<std::pair<unsigned, unsigned>> weeks;
  std::vector<bool> empty;
  for (const PlanCalendar::Row& row : r.calendar.rows()) {
    weeks.emplace_back(row.firstWeek, row.lastWeek);
    empty.push_back(row.empty);
  }
  // Halves on days 0, 10, 20, 30, 40, 50: weeks 0, 1, 2, 4, 5, 7; days used up at day 50.
  EXPECT_EQ(weeks, (std::vector<std::pair<unsigned, unsigned>>{
                       {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}));
  EXPECT_EQ(empty, (std::vector<bool>{false, false, false, true, false, false, true, false}));

  const Recorded sparse = record({0.01, 0, 0, 0, 0, 3});  // a half every 50 days
  ASSERT_EQ(sparse.calendar.rows().size(), 5u);
  EXPECT_TRUE(sparse.calendar.rows()[1].empty);
  EXPECT_EQ(sparse.calendar.rows()[1].firstWeek, 1u);
  EXPECT_EQ(sparse.calendar.rows()[1].lastWeek, 6u);
  // Days to rows: the weeks folded into one row all lead to it; nothing past the last day.
  const std::pair<unsigned, std::optional<std::size_t>> rowsOfDays[] = {
      {0, 0}, {6, 0}, {7, 1}, {48, 1}, {49, 2}, {50, 2}, {100, 4}, {101, std::nullopt}};
  ASSERT_EQ(sparse.calendar.lastDay(), 100u);
  for (const auto& [day, row] : rowsOfDays) EXPECT_EQ(sparse.calendar.rowOf(day), row) << day;
  EXPECT_EQ(
      testing::plain(std::u8string(reinterpret_cast<const char8_t*>(
          calendarRowJson(sparse.calendar, 1, Date{2026, 12, 14}).c_str()))),
      R"({"heading":"Недели 2 – 7","week":2,"empty":true,"weeks":6,"text":"нет приёмов с 21 декабря 2026 по 31 января 2027"})");
  EXPECT_EQ(
      calendarRowJson(sparse.calendar, 1, std::nullopt),
      testing::plain(
          u8R"({"heading":"Недели 2 – 7","week":2,"empty":true,"weeks":6,"text":"нет приёмов"})"));
}

std::string json(const PlanCalendar& calendar, std::size_t row, std::optional<Date> start) {
  return calendarRowJson(calendar, row, start);
}

TEST(CalendarRows, WeekWithDates) {
  // The example of the manual: Sunday 22:30, then Monday, stopped after two days.
  const Recorded r = record({1, 6, 22, 30, 0.5, 2});
  ASSERT_EQ(r.calendar.rows().size(), 2u);
  EXPECT_EQ(
      json(r.calendar, 0, Date{2027, 1, 31}),
      testing::plain(
          u8R"({"heading":"Неделя 1 · 25 – 31 января 2027","week":1,"empty":false,"days":[)"
          u8R"({"name":"пн","date":"2027-01-25","label":"25","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"вт","date":"2027-01-26","label":"26","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"ср","date":"2027-01-27","label":"27","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"чт","date":"2027-01-28","label":"28","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"пт","date":"2027-01-29","label":"29","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"сб","date":"2027-01-30","label":"30","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"вс","date":"2027-01-31","label":"31","in":true,"times":["22:30"],"night":[false],"halves":1,"count":"1 половинка"}],)"
          u8R"("halves":1,"total":"за неделю 1 половинка","dose":"суточная доза на первом приёме недели: 1.00 табл."})"));
  EXPECT_EQ(
      json(r.calendar, 1, Date{2027, 1, 31}),
      testing::plain(
          u8R"({"heading":"Неделя 2 · 1 – 7 февраля 2027","week":2,"empty":false,"days":[)"
          u8R"({"name":"пн","date":"2027-02-01","label":"1 февраля","in":true,"times":["10:30","22:57"],"night":[false,false],"halves":2,"count":"2 половинки"},)"
          u8R"({"name":"вт","date":"2027-02-02","label":"2","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"ср","date":"2027-02-03","label":"3","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"чт","date":"2027-02-04","label":"4","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"пт","date":"2027-02-05","label":"5","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"сб","date":"2027-02-06","label":"6","in":false,"times":[],"night":[],"halves":0,"count":""},)"
          u8R"({"name":"вс","date":"2027-02-07","label":"7","in":false,"times":[],"night":[],"halves":0,"count":""}],)"
          u8R"("halves":2,"total":"за неделю 2 половинки","dose":"суточная доза на первом приёме недели: 0.96 табл."})"));
  // Across a year; then without a date.
  EXPECT_TRUE(
      json(r.calendar, 0, Date{2026, 12, 27})
          .starts_with(testing::plain(u8R"({"heading":"Неделя 1 · 21 – 27 декабря 2026",)")));
  EXPECT_TRUE(json(r.calendar, 1, Date{2026, 12, 27})
                  .starts_with(testing::plain(
                      u8R"({"heading":"Неделя 2 · 28 декабря 2026 – 3 января 2027")")));
  EXPECT_TRUE(
      json(r.calendar, 1, std::nullopt)
          .starts_with(testing::plain(
              u8R"({"heading":"Неделя 2","week":2,"empty":false,"days":[{"name":"пн","in":true,"times":["10:30","22:57"])")));
}

TEST(CalendarRows, StartMovedPastMidnight) {
  // Saturday at 49:00 is Monday 01:00: the start's week holds no half, the next one begins.
  const Recorded r = record({2, 5, 49, 0, 0, 3});
  ASSERT_GE(r.calendar.rows().size(), 2u);
  EXPECT_EQ(
      json(r.calendar, 0, Date{2026, 12, 19}),
      testing::plain(
          u8R"({"heading":"Неделя 1","week":1,"empty":true,"weeks":1,"text":"нет приёмов с 19 по 20 декабря 2026"})"));
  EXPECT_TRUE(
      json(r.calendar, 1, Date{2026, 12, 19})
          .find(testing::plain(
              u8R"({"name":"пн","date":"2026-12-21","label":"21","in":true,"times":["01:00","07:00","13:00","19:00"],"night":[true,false,false,false],"halves":4)")) !=
      std::string::npos);
}

TEST(CalendarTexts, FirstHalfAndHowThePlanEnds) {
  struct Case {
    TaperInputs inputs;
    std::optional<Date> start;
    const char8_t* first;
    const char8_t* end;
    const char8_t* nights = nullptr;
    long long now = LLONG_MIN;  // the plan's clock, for the tense of its end
  };
  const Case cases[] = {
      // The dose runs out on the first day: said as to come, up to its last half's minute.
      {{1, 0, 8, 0, 14, 3},
       Date{2026, 12, 14},
       u8"Первая половинка — 14 декабря 2026 в 08:00.",
       u8"Доза дойдёт до нуля: последняя половинка — 14 декабря 2026 в 20:00.",
       u8"Ночью, с 23:00 до 07:00, половинок нет."},
      {{1, 0, 8, 0, 14, 3},
       Date{2026, 12, 14},
       nullptr,
       u8"Доза дойдёт до нуля: последняя половинка — 14 декабря 2026 в 20:00.",
       nullptr,
       20 * 60},
      {{1, 0, 8, 0, 14, 3},
       Date{2026, 12, 14},
       nullptr,
       u8"Доза дошла до нуля: последняя половинка была 14 декабря 2026 в 20:00.",
       nullptr,
       20 * 60 + 1},
      // Three days asked for, the dose far from zero: the plan is to be made longer.
      {{2, 0, 8, 0, 0.25, 3},
       Date{2026, 12, 14},
       u8"Первая половинка — 14 декабря 2026 в 08:00.",
       u8"Дальше план не рассчитан: заданные дни закончились, а доза до нуля не дошла. "
       u8"Последняя половинка плана — 16 декабря 2026 в 21:15, суточная доза к тому времени — 1.91 "
       u8"табл. "
       u8"Чтобы продлить план, нажмите «Продолжить» в разделе «Сейчас»: план продолжится с этой "
       u8"последней половинки, с прежним или новым темпом.",
       u8"Ночью, с 23:00 до 07:00, — 2 половинки из 11; первая из них — 15 декабря 2026 в 02:05."},
      // The same without a date: no change of pace, made again for more days.
      {{2, 0, 8, 0, 0.25, 3},
       std::nullopt,
       nullptr,
       u8"Дальше план не рассчитан: заданные дни закончились, а доза до нуля не дошла. "
       u8"Последняя половинка плана — на 3-й день в 21:15, суточная доза к тому времени — 1.91 "
       u8"табл. Чтобы продолжить, составьте план на большее число дней.",
       nullptr},
      // Saturday at 49:00: the first half on Monday; the same without a date.
      {{2, 5, 49, 0, 0, 3},
       Date{2026, 12, 19},
       u8"Первая половинка — 21 декабря 2026 в 01:00.",
       nullptr},
      {{2, 5, 49, 0, 0, 3},
       std::nullopt,
       u8"Первая половинка — на 3-й день в 01:00.",
       nullptr,
       u8"Ночью, с 23:00 до 07:00, — 2 половинки из 8; первая из них — на 3-й день в 01:00."},
      // Cut short where the dose grows past its limit.
      {{700, 0, 0, 0, -100000, 30},
       std::nullopt,
       nullptr,
       u8"Дальше план не рассчитан: он обрезан. Последняя половинка плана — на 1-й день в 00:01."},
      // No half at all.
      {{0, 0, 8, 0, 0.25, 3}, Date{2026, 12, 14}, u8"", u8"", u8""},
  };
  for (const Case& c : cases) {
    const Recorded r = record(c.inputs);
    PlanSummary summary;
    testing::reportBytes([&](Report& report) { summary = runSchedule(c.inputs, report); });
    if (c.first) {
      EXPECT_EQ(testing::plain(calendarFirstText(r.calendar, c.start)), testing::plain(c.first));
    }
    if (c.end) {
      EXPECT_EQ(testing::plain(calendarEndText(r.calendar, summary, c.start, c.now)),
                testing::plain(c.end));
    }
    if (c.nights) {
      EXPECT_EQ(testing::plain(calendarNightText(r.calendar, c.start)), testing::plain(c.nights));
    }
  }
}

// Where the plan stands by the clock: 2 tablets from Monday 14 December 2026, 08:00, for three
// days (08:00, 14:00, 20:02; 02:05, ...; the last half 16 December at 21:15).
TEST(CalendarTexts, WhereThePlanStandsNow) {
  const Recorded r = record({2, 0, 8, 0, 0.25, 3});
  // Its days ran out with the dose above zero: said first, with the dose and the way on.
  const char8_t* const kStoppedShort =
      u8"План закончился, а доза до нуля не дошла: последняя половинка была 16 декабря 2026 в "
      u8"21:15, суточная доза к тому времени — 1.91 табл. Чтобы продлить план, нажмите "
      u8"«Продолжить» в разделе «Сейчас»: план продолжится с этой последней половинки, с прежним "
      u8"или новым темпом.";
  const Date start{2026, 12, 14};
  struct Case {
    Date today;
    unsigned minute;
    const char8_t* text;
  };
  const Case cases[] = {
      {{2026, 12, 13}, 12 * 60, u8"Следующая половинка — завтра в 08:00."},
      {{2026, 12, 10}, 12 * 60, u8"Следующая половинка — 14 декабря 2026 в 08:00."},
      {{2026, 12, 14}, 7 * 60, u8"Следующая половинка — сегодня в 08:00."},
      {{2026, 12, 14}, 8 * 60, u8"Следующая половинка — сегодня в 08:00."},  // its minute
      {{2026, 12, 14}, 8 * 60 + 1, u8"План уже начался; следующая половинка — сегодня в 14:00."},
      {{2026, 12, 14},
       21 * 60,
       u8"План уже начался; следующая половинка — в ночь на завтра, в 02:05."},
      {{2026, 12, 15}, 0, u8"План уже начался; следующая половинка — этой ночью в 02:05."},
      {{2026, 12, 16}, 21 * 60 + 15, u8"План уже начался; следующая половинка — сегодня в 21:15."},
      {{2026, 12, 16}, 21 * 60 + 16, kStoppedShort},
      {{2027, 1, 1}, 0, kStoppedShort},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::plain(calendarNowText(r.calendar, r.summary, start, c.today, c.minute)),
              testing::plain(c.text))
        << c.today.day << " " << c.minute;
  }
  // Halves days apart: the next one's date, not "завтра".
  const Recorded sparse = record({0.05, 0, 0, 0, 0, 4});  // days 0, 10, 20, 30
  EXPECT_EQ(
      testing::plain(calendarNowText(sparse.calendar, sparse.summary, start, {2026, 12, 15}, 0)),
      testing::plain(
          u8"План уже начался; следующая половинка — в ночь на 24 декабря 2026, в 00:00."));
  // Night halves, said so: past midnight as the night before that day, lest "завтра ночью"
  // be taken for the night after tomorrow; before midnight with "(ночью)" after the time.
  const Recorded lateEvening = record({1, 0, 23, 30, 0, 3});  // 23:30 and 11:30
  const Recorded earlyMorning = record({1, 0, 2, 0, 0, 3});   // 02:00 and 14:00
  struct NightCase {
    const Recorded& plan;
    Date today;
    unsigned minute;
    const char8_t* text;
  };
  for (const NightCase& c : std::initializer_list<NightCase>{
           {lateEvening,
            {2026, 12, 14},
            20 * 60,
            u8"Следующая половинка — сегодня в 23:30 (ночью)."},
           {lateEvening,
            {2026, 12, 13},
            20 * 60,
            u8"Следующая половинка — завтра в 23:30 (ночью)."},
           {lateEvening,
            {2026, 12, 10},
            0,
            u8"Следующая половинка — 14 декабря 2026 в 23:30 (ночью)."},
           {earlyMorning, {2026, 12, 14}, 60, u8"Следующая половинка — этой ночью в 02:00."},
           {earlyMorning,
            {2026, 12, 13},
            23 * 60,
            u8"Следующая половинка — в ночь на завтра, в 02:00."},
           {earlyMorning,
            {2026, 12, 10},
            0,
            u8"Следующая половинка — в ночь на 14 декабря 2026, в 02:00."},
       }) {
    EXPECT_EQ(
        testing::plain(calendarNowText(c.plan.calendar, c.plan.summary, start, c.today, c.minute)),
        testing::plain(c.text))
        << c.today.day << " " << c.minute;
  }
  const Recorded none = record({0, 0, 8, 0, 0.25, 3});
  EXPECT_TRUE(calendarNowText(none.calendar, none.summary, start, start, 0).empty());
  // A plan whose dose ran out: every half past, and nothing to go on with.
  const Recorded ended = record({1, 0, 8, 0, 14, 3});  // 08:00, 20:00 (the dose 2^-60)
  EXPECT_EQ(
      testing::plain(calendarNowText(ended.calendar, ended.summary, start, {2026, 12, 15}, 0)),
      testing::plain(u8"Все половинки плана уже прошли: последняя была 14 декабря 2026 в 20:00."));
}

TEST(CalendarRows, KeepsNoMoreHalvesThanAllowed) {
  PlanCalendar calendar(10);
  std::string bytes = testing::reportBytes([&](Report& report) {
    recordPlan(TaperInputs{2, 0, 8, 0, 0, 3}, report, calendar);
  });
  EXPECT_FALSE(calendar.complete());
  EXPECT_TRUE(calendar.rows().empty());
  EXPECT_EQ(bytes, testing::reportBytes([&](Report& report) {
              runSchedule(TaperInputs{2, 0, 8, 0, 0, 3}, report);
            }));
}

}  // namespace
}  // namespace taper
