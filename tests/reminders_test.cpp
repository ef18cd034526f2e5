#include "calendar/reminders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/schedule.h"
#include "test_util.h"
#include "text/utf8.h"

namespace taper {
namespace {

PlanCalendar calendarOf(const TaperInputs& inputs) {
  PlanCalendar calendar;
  testing::reportBytes([&](Report& report) { recordPlan(inputs, report, calendar); });
  return calendar;
}

// The DTSTART values of a file, in order.
std::vector<std::string> startsIn(const std::string& file) {
  std::vector<std::string> starts;
  for (std::size_t at = file.find("\r\nDTSTART:"); at != std::string::npos;
       at = file.find("\r\nDTSTART:", at + 1)) {
    starts.push_back(file.substr(at + 10, 15));
  }
  return starts;
}

const Date kMonday{2026, 12, 14};

TEST(Reminders, RefusedOutsideThePlanOrTheWeeks) {
  // Four tablets a day from Monday 08:00 for 10 days: 14 ... 23 December.
  const PlanCalendar calendar = calendarOf({4, 0, 8, 0, 0, 10});
  struct Case {
    const char* from;
    int weeks;
    const char8_t* refusal;  // nullptr: taken
  };
  const char8_t* const outside = u8"Нужен день из плана: с 14 по 23 декабря 2026.";
  const char8_t* const weeks = u8"Нужно число недель от 1 до 8.";
  const Case cases[] = {
      {"2026-12-14", 2, nullptr}, {"2026-12-23", 1, nullptr}, {"2026-12-14", 8, nullptr},
      {"2026-12-13", 2, outside}, {"2026-12-24", 2, outside}, {"2026-02-30", 2, outside},
      {"", 2, outside},           {"2026-12-14", 0, weeks},   {"2026-12-14", 9, weeks},
      {"2026-12-14", -1, weeks},
  };
  for (const Case& c : cases) {
    const auto refusal = refuseReminders(calendar, kMonday, c.from, c.weeks);
    EXPECT_EQ(refusal ? testing::plain(refusal->text) : "",
              c.refusal ? testing::plain(c.refusal) : "")
        << c.from << " " << c.weeks;
    if (refusal) {
      EXPECT_EQ(refusal->aboutWeeks, c.refusal == weeks) << c.from << " " << c.weeks;
    }
  }
}

TEST(Reminders, RefusedWithoutAHalfOrWithTooMany) {
  // A twentieth of a tablet: a half every ten days (days 0, 10, 20, 30).
  const PlanCalendar sparse = calendarOf({0.05, 0, 0, 0, 0, 4});
  const auto none = refuseReminders(sparse, kMonday, "2026-12-15", 1);  // days 1 ... 7
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(testing::plain(none->text),
            "В эти дни нет ни одной половинки: выберите другой день или больше недель.");
  EXPECT_FALSE(refuseReminders(sparse, kMonday, "2026-12-15", 2).has_value());  // day 10

  // 40 tablets a day: 80 halves a day, 2000 in 25 days.
  const PlanCalendar dense = calendarOf({40, 0, 0, 0, 0, 60});
  EXPECT_FALSE(refuseReminders(dense, kMonday, "2026-12-19", 3).has_value());  // 21 days
  const auto many = refuseReminders(dense, kMonday, "2026-12-14", 4);
  ASSERT_TRUE(many.has_value());
  EXPECT_EQ(testing::plain(many->text),
            "Напоминаний вышло бы 2240, а телефон может не принять "
            "больше 2000 за раз: выберите меньше недель.");
  EXPECT_TRUE(many->aboutWeeks);
}

TEST(Reminders, TwoFilesFollowOnWithoutAGapOrAnOverlap) {
  // Two tablets a day, a quarter less each week, from Wednesday 21:00 for 40 days.
  const PlanCalendar calendar = calendarOf({2, 2, 21, 0, 0.25, 40});
  const Date start{2026, 12, 16};
  const Reminders first = makeReminders(calendar, start, "2026-12-16", 2, "20261214T054313Z", "k");
  EXPECT_EQ(first.first, start);
  EXPECT_EQ(first.last, (Date{2026, 12, 29}));
  EXPECT_EQ(first.next, (Date{2026, 12, 30}));
  EXPECT_FALSE(first.planEnds);
  const Reminders second = makeReminders(calendar, start, "2026-12-30", 8, "20261214T054313Z", "k");
  EXPECT_EQ(second.first, (Date{2026, 12, 30}));
  EXPECT_EQ(second.last, (Date{2027, 1, 24}));  // the 40th day
  EXPECT_TRUE(second.planEnds);

  std::vector<std::string> both = startsIn(first.file);
  const std::vector<std::string> rest = startsIn(second.file);
  both.insert(both.end(), rest.begin(), rest.end());
  EXPECT_EQ(static_cast<long>(both.size()), first.halves + second.halves);
  EXPECT_EQ(both.size(), calendar.minutes().size());  // every half of the plan, once
  EXPECT_EQ(both.front(), "20261216T210000");
  EXPECT_TRUE(std::is_sorted(both.begin(), both.end()));
  EXPECT_EQ(std::adjacent_find(both.begin(), both.end()), both.end());
  EXPECT_EQ(both[first.halves - 1].substr(0, 8), "20261229");
  EXPECT_EQ(both[first.halves].substr(0, 8), "20261230");
  EXPECT_EQ(testing::plain(remindersSummary(first)),
            testing::plain(u8"") + std::to_string(first.halves) +
                testing::plain(u8" напоминаний с 16 по 29 декабря 2026."));
}

// Files chained to the end of a plan whose halves come weeks apart: each next file begins on
// the day of the next half, never on a day past it or without one, and every half comes once.
TEST(Reminders, SparsePlanChainedToItsEnd) {
  // A hundredth of a tablet a day: a half every 50 days, eight of them.
  const PlanCalendar calendar = calendarOf({0.01, 0, 8, 0, 0, 8});
  ASSERT_EQ(calendar.minutes().size(), 8u);
  std::string from = "2026-12-14";
  std::size_t halves = 0;
  for (int file = 0; file < 8; ++file) {
    SCOPED_TRACE(from);
    ASSERT_FALSE(refuseReminders(calendar, kMonday, from, 1).has_value());
    const Reminders made = makeReminders(calendar, kMonday, from, 1, "X", "k");
    EXPECT_EQ(made.halves, 1);  // a week from the day of a half holds that half
    halves += static_cast<std::size_t>(made.halves);
    if (made.planEnds) break;
    from = testing::plain(isoDate(made.next));
  }
  EXPECT_EQ(halves, calendar.minutes().size());
}

// Too many halves for one file even in a week: said for the day, or for the whole plan.
TEST(Reminders, RefusedWhereAWeekHoldsTooMany) {
  // 150 tablets a day: 300 halves a day, 2100 a week, from start to end.
  const PlanCalendar steady = calendarOf({150, 0, 0, 0, 0, 30});
  const auto week = refuseReminders(steady, kMonday, "2026-12-14", 1);
  ASSERT_TRUE(week.has_value());
  EXPECT_EQ(testing::plain(week->text),
            testing::plain(
                u8"На неделю с этого дня приходится 2100 половинок, а телефон может не принять "
                u8"больше 2000 напоминаний за раз: выберите другой день."));
  EXPECT_FALSE(week->aboutWeeks);
  const auto all = refuseAllReminders(steady);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(testing::plain(*all),
            testing::plain(u8"Напоминания для этого плана не сделать: в любой его неделе больше "
                           u8"2000 половинок, а телефон может не принять больше 2000 напоминаний "
                           u8"за раз."));
  EXPECT_FALSE(refuseAllReminders(calendarOf({150, 0, 0, 0, 0, 3})).has_value());  // 900 in all
  // A week at 140 tablets a day fits; so does one at 150 where the dose falls below 143.
  EXPECT_FALSE(refuseAllReminders(calendarOf({140, 0, 0, 0, 0, 30})).has_value());
  EXPECT_FALSE(refuseAllReminders(calendarOf({150, 0, 0, 0, 5, 30})).has_value());
}

TEST(Reminders, PastTheLastYearAStartMayHave) {
  const Date start{2999, 12, 30};
  const PlanCalendar calendar = calendarOf({1, weekdayOf(start), 8, 0, 0.1, 100});
  const Reminders first = makeReminders(calendar, start, "2999-12-30", 1, "20261214T054313Z", "k");
  EXPECT_EQ(first.next, (Date{3000, 1, 6}));
  EXPECT_FALSE(refuseReminders(calendar, start, "3000-01-06", 1).has_value());
  const Reminders second = makeReminders(calendar, start, "3000-01-06", 1, "20261214T054313Z", "k");
  ASSERT_FALSE(startsIn(second.file).empty());
  EXPECT_EQ(startsIn(second.file).front().substr(0, 9), "30000106T");
}

TEST(Reminders, EventText) {
  const PlanCalendar calendar = calendarOf({1, 6, 22, 30, 0.5, 2});
  const Reminders made =
      makeReminders(calendar, {2027, 1, 31}, "2027-01-31", 1, "20270130T101500Z", "abc");
  EXPECT_EQ(made.file, testing::plain(u8"BEGIN:VCALENDAR\r\n"
                                      u8"VERSION:2.0\r\n"
                                      u8"PRODID:-//taper//taper plan//RU\r\n"
                                      u8"CALSCALE:GREGORIAN\r\n"
                                      u8"METHOD:PUBLISH\r\n"
                                      u8"BEGIN:VEVENT\r\n"
                                      u8"UID:1-abc@taper\r\n"
                                      u8"DTSTAMP:20270130T101500Z\r\n"
                                      u8"DTSTART:20270131T223000\r\n"
                                      u8"DURATION:PT1M\r\n"
                                      u8"SUMMARY:½ таблетки (суточная доза 1.00 табл.)\r\n"
                                      u8"BEGIN:VALARM\r\n"
                                      u8"ACTION:DISPLAY\r\n"
                                      u8"DESCRIPTION:½ таблетки (суточная доза 1.00 табл.)\r\n"
                                      u8"TRIGGER:PT0S\r\n"
                                      u8"END:VALARM\r\n"
                                      u8"END:VEVENT\r\n"
                                      u8"BEGIN:VEVENT\r\n"
                                      u8"UID:2-abc@taper\r\n"
                                      u8"DTSTAMP:20270130T101500Z\r\n"
                                      u8"DTSTART:20270201T103000\r\n"
                                      u8"DURATION:PT1M\r\n"
                                      u8"SUMMARY:½ таблетки (суточная доза 0.96 табл.)\r\n"
                                      u8"BEGIN:VALARM\r\n"
                                      u8"ACTION:DISPLAY\r\n"
                                      u8"DESCRIPTION:½ таблетки (суточная доза 0.96 табл.)\r\n"
                                      u8"TRIGGER:PT0S\r\n"
                                      u8"END:VALARM\r\n"
                                      u8"END:VEVENT\r\n"
                                      u8"BEGIN:VEVENT\r\n"
                                      u8"UID:3-abc@taper\r\n"
                                      u8"DTSTAMP:20270130T101500Z\r\n"
                                      u8"DTSTART:20270201T225700\r\n"
                                      u8"DURATION:PT1M\r\n"
                                      u8"SUMMARY:½ таблетки (суточная доза 0.93 табл.)\r\n"
                                      u8"BEGIN:VALARM\r\n"
                                      u8"ACTION:DISPLAY\r\n"
                                      u8"DESCRIPTION:½ таблетки (суточная доза 0.93 табл.)\r\n"
                                      u8"TRIGGER:PT0S\r\n"
                                      u8"END:VALARM\r\n"
                                      u8"END:VEVENT\r\n"
                                      u8"END:VCALENDAR\r\n"));
  EXPECT_EQ(made.halves, 3);
  EXPECT_TRUE(made.planEnds);
}

// A file holds no half already past when it is made: from the minute given on, its first day
// that of its first half; a day whose halves are all past is refused as such.
TEST(Reminders, HalvesAlreadyPastLeftOut) {
  // 2 tablets from Monday 14 December 2026, 08:00: 08:00, 14:00, 20:02; 02:05, 08:10, ...
  const PlanCalendar calendar = calendarOf({2, 0, 8, 0, 0.25, 3});
  const Date start{2026, 12, 14};
  const auto firstEvent = [](const Reminders& made) {
    const auto at = made.file.find("DTSTART:");
    return at == std::string::npos ? std::string() : made.file.substr(at + 8, 15);
  };
  struct Case {
    long long pastBefore;
    const char* first;
    long halves;
    Date firstDay;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, "20261214T080000", 11, {2026, 12, 14}},
           {8 * 60, "20261214T080000", 11, {2026, 12, 14}},  // its very minute: not past
           {8 * 60 + 1, "20261214T140000", 10, {2026, 12, 14}},
           {21 * 60, "20261215T020500", 8, {2026, 12, 15}},  // the rest of today past
       }) {
    EXPECT_FALSE(refuseReminders(calendar, start, "2026-12-14", 1, c.pastBefore));
    const Reminders made =
        makeReminders(calendar, start, "2026-12-14", 1, "20261213T101500Z", "abc", c.pastBefore);
    EXPECT_EQ(firstEvent(made), c.first) << c.pastBefore;
    EXPECT_EQ(made.halves, c.halves) << c.pastBefore;
    EXPECT_TRUE(made.first == c.firstDay) << c.pastBefore;
  }
  const auto refusal = refuseReminders(calendar, start, "2026-12-14", 1, 3 * 1440);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(
      testing::plain(refusal->text),
      testing::plain(u8"Все половинки выбранных дней уже прошли: выберите более поздний день."));
}

// A night half's event says it is at night; the evening's and the morning's do not.
TEST(Reminders, NightHalvesSaySo) {
  // 1 tablet a day from Monday 22:59, half a tablet less a week: 22:59, 10:59, 23:26.
  const PlanCalendar calendar = calendarOf({1, 0, 22, 59, 0.5, 3});
  const Reminders made =
      makeReminders(calendar, {2026, 12, 14}, "2026-12-14", 1, "20261213T101500Z", "abc");
  // The night's title is long enough to be folded: read unfolded.
  std::string file;
  for (std::size_t at = 0; at < made.file.size(); ++at) {
    if (made.file.compare(at, 3, "\r\n ") == 0) {
      at += 2;
    } else {
      file += made.file[at];
    }
  }
  for (const auto& [start, title] : std::vector<std::pair<std::string, const char8_t*>>{
           {"DTSTART:20261214T225900", u8"½ таблетки (суточная доза 1.00 табл.)"},
           {"DTSTART:20261215T105900", u8"½ таблетки (суточная доза 0.96 табл.)"},
           {"DTSTART:20261215T232600", u8"½ таблетки ночью (суточная доза 0.93 табл.)"}}) {
    EXPECT_NE(file.find(start + "\r\nDURATION:PT1M\r\nSUMMARY:" + testing::plain(title)),
              std::string::npos)
        << start;
  }
}

// A line longer than 75 bytes is folded between characters, never inside one, and unfolds
// to what it was: the largest dose's title, and lines of two-byte letters at every offset.
TEST(Reminders, LongLinesFoldedBetweenCharacters) {
  std::vector<std::string> lines = {
      testing::plain(u8"DESCRIPTION:½ таблетки (суточная доза 720.00 табл.)")};
  for (std::size_t ascii = 0; ascii < 4; ++ascii) {
    std::string line(ascii, 'x');
    for (int letter = 0; letter < 120; ++letter) line += testing::plain(u8"ж");
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    std::string file;
    appendContentLine(file, line);
    std::string unfolded;
    std::size_t parts = 0;
    for (std::size_t at = 0; at < file.size(); ++parts) {
      const std::size_t end = file.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      const std::string_view part(file.data() + at, end - at);
      EXPECT_LE(part.size(), 75u);
      EXPECT_TRUE(utf8::isValid(part.substr(parts > 0 ? 1 : 0))) << part;
      if (parts > 0) {
        EXPECT_EQ(part.front(), ' ');
      }
      unfolded += part.substr(parts > 0 ? 1 : 0);
      at = end + 2;
    }
    EXPECT_GT(parts, 1u);
    EXPECT_EQ(unfolded, line);
  }
}

TEST(Reminders, PlanKeyNamesThePlan) {
  const TaperInputs inputs{2, 0, 8, 0, 0.25, 30};
  const std::string key = planKey(inputs, kMonday);
  EXPECT_EQ(key.size(), 16u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(planKey(inputs, kMonday), key);
  TaperInputs other = inputs;
  other.startMinute = 1;
  EXPECT_NE(planKey(other, kMonday), key);
  other = inputs;
  other.weeklyReduction = 0.3;
  EXPECT_NE(planKey(other, kMonday), key);
  EXPECT_NE(planKey(inputs, Date{2026, 12, 21}), key);
  other = inputs;
  other.dayBudget = 60;  // the same plan, longer: its halves keep their events
  EXPECT_EQ(planKey(other, kMonday), key);
}

// The same answers planned for 10 and for 60 days: the longer plan's file names every half the
// shorter one's named, so a phone updates those events instead of adding them twice.
TEST(Reminders, LongerPlanKeepsTheEventsNames) {
  const auto eventsOf = [](const TaperInputs& inputs) {
    const PlanCalendar calendar = calendarOf(inputs);
    const Reminders made =
        makeReminders(calendar, kMonday, "2026-12-14", 2, "X", planKey(inputs, kMonday));
    std::vector<std::string> events;  // UID and start of each
    for (std::size_t at = made.file.find("UID:"); at != std::string::npos;
         at = made.file.find("UID:", at + 1)) {
      const std::size_t start = made.file.find("DTSTART:", at);
      events.push_back(made.file.substr(at, made.file.find("\r\n", at) - at) + " " +
                       made.file.substr(start + 8, 15));
    }
    return events;
  };
  const std::vector<std::string> shorter = eventsOf({2, 0, 8, 0, 0.25, 10});
  const std::vector<std::string> longer = eventsOf({2, 0, 8, 0, 0.25, 60});
  ASSERT_GT(shorter.size(), 30u);
  ASSERT_GE(longer.size(), shorter.size());
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), longer.begin()));
}

TEST(Reminders, Stamp) {
  EXPECT_EQ(utcStamp(2026, 12, 14, 5, 43, 9), "20261214T054309Z");
  EXPECT_EQ(utcStamp(2026, 13, 14, 5, 43, 9), std::nullopt);
  EXPECT_EQ(utcStamp(2026, 12, 14, 24, 0, 0), std::nullopt);
  EXPECT_EQ(utcStamp(10000, 1, 1, 0, 0, 0), std::nullopt);
}

}  // namespace
}  // namespace taper
