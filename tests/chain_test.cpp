#include "calendar/chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "calendar/calendar_text.h"
#include "engine/dialogue.h"
#include "engine/plan_lookup.h"
#include "engine/report.h"
#include "test_util.h"

namespace taper {
namespace {

// A change to a reduction of `cut` tablets a week for `days` days, as the form types it.
ChangeAsked byTablets(const char* cut, const char* days) {
  ChangeAsked asked;
  asked.cut = cut;
  asked.days = days;
  return asked;
}

struct Change {
  long day;
  unsigned minute;
  const char* reduction;
  const char* days;
};

std::vector<PlanPart> chainOf(const TaperInputs& first, const std::vector<Change>& changes) {
  std::vector<PlanPart> parts{{first}};
  for (const Change& change : changes) {
    const auto refusal =
        addChange(parts, change.day, change.minute, byTablets(change.reduction, change.days));
    EXPECT_FALSE(refusal) << testing::plain(refusal ? refusal->text : u8"");
  }
  return parts;
}

// A half of a calendar, on the first part's days.
struct Half {
  long long clock;
  std::uint64_t doseBits;
  friend bool operator==(const Half&, const Half&) = default;
};

std::vector<Half> halvesOf(const PlanCalendar& calendar, long dayOffset = 0) {
  std::vector<Half> halves;
  for (std::uint32_t half = 0; half < calendar.minutes().size(); ++half) {
    halves.push_back({(dayOffset + calendar.dayOfHalf(half)) * 1440LL + calendar.minutes()[half],
                      std::bit_cast<std::uint64_t>(calendar.doses()[half])});
  }
  return halves;
}

std::vector<Half> halvesOf(const TaperInputs& inputs, long dayOffset) {
  MemorySink sink;
  Report report(sink);
  PlanCalendar calendar;
  recordPlan(inputs, report, calendar);
  return halvesOf(calendar, dayOffset);
}

// 1.5 tablets from Monday 14 December 2026, 08:00, a quarter less a week, for 60 days.
constexpr TaperInputs kFirst{1.5, 0, 8, 0, 0.25, 60};

TEST(Chain, EachPartTakesOverAtTheDoseTheLastOneHasThere) {
  struct Case {
    const char* name;
    TaperInputs first;
    std::vector<Change> changes;
  };
  const Case cases[] = {
      {"one change, slower", kFirst, {{14, 8 * 60, "0.125", "90"}}},
      {"two changes", kFirst, {{10, 12 * 60, "0,125", "30"}, {30, 0, "0.5", "40"}}},
      {"a hold, then faster", kFirst, {{14, 8 * 60, "0", "20"}, {28, 8 * 60, "0.5", "60"}}},
      // 1 tablet from 23:30: halves at 23:30 and 11:30; the change takes the night one.
      {"at a night half", {1, 0, 23, 30, 0.125, 30}, {{7, 20 * 60, "0.25", "30"}}},
      // The change on the very minute of a half (14:00 on the first day) takes that half.
      {"on a half's minute", {2, 0, 8, 0, 0.25, 3}, {{0, 14 * 60, "0.5", "5"}}},
      // Halves 50 days apart: a change in a week without one takes the next half, weeks on.
      {"in a week without a half", {0.01, 0, 0, 0, 0.001, 6}, {{16, 0, "0", "3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PlanPart> parts = chainOf(c.first, c.changes);
    ASSERT_EQ(parts.size(), c.changes.size() + 1);
    PlanCalendar whole;
    recordChain(parts, whole);
    std::vector<Half> expected;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const PlanPart& part = parts[k];
      // Each part alone, as its own plan, up to where the next takes over.
      std::vector<Half> own = halvesOf(part.inputs, part.startDay);
      const long long end = part.startDay * 1440LL + (k + 1 < parts.size() ? part.endClock : 0);
      if (k + 1 < parts.size()) {
        // The next part's first half is this part's half at endClock, to the bit.
        const auto there =
            std::find_if(own.begin(), own.end(), [&](const Half& h) { return h.clock == end; });
        ASSERT_NE(there, own.end());
        const PlanPart& next = parts[k + 1];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(next.inputs.startDose), there->doseBits);
        EXPECT_EQ(next.startDay * 1440LL + next.inputs.startHour * 60 + next.inputs.startMinute,
                  end);
        // Never a higher dose at a change than at the half before it.
        if (there != own.begin()) {
          EXPECT_LE(next.inputs.startDose, std::bit_cast<double>(std::prev(there)->doseBits));
        }
        own.erase(there, own.end());
      }
      expected.insert(expected.end(), own.begin(), own.end());
      // The answers as the page shows them read back as exactly the part's.
      if (k > 0) {
        const auto text = exactAnswerText(Question::kDose, part.inputs.startDose);
        ASSERT_TRUE(text);
        TaperInputs read;
        EXPECT_FALSE(acceptAnswer(Question::kDose, *text, read));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read.startDose),
                  std::bit_cast<std::uint64_t>(part.inputs.startDose))
            << *text;
      }
    }
    EXPECT_TRUE(halvesOf(whole) == expected);
    EXPECT_EQ(whole.changes().size(), c.changes.size());
  }
}

// The change is said on its day in the calendar, from the minute it takes over; a hold too.
TEST(Chain, ChangesSaidOnTheirDays) {
  const std::vector<PlanPart> parts =
      chainOf(kFirst, {{14, 8 * 60, "0.125", "20"}, {28, 8 * 60, "0", "10"}});
  PlanCalendar calendar;
  recordChain(parts, calendar);
  const auto rowOf = [&](unsigned day) {
    return calendarRowJson(calendar, *calendar.rowOf(day), Date{2026, 12, 14});
  };
  const auto clock = [](const PlanPart& part) {
    char text[6];
    std::snprintf(text, sizeof text, "%02d:%02d", part.inputs.startHour, part.inputs.startMinute);
    return std::string(text);
  };
  EXPECT_NE(rowOf(14).find(testing::plain(u8"\"changes\":[\"С 28 декабря, ") + clock(parts[1]) +
                           testing::plain(u8" — снижение на 0.125 табл. за неделю\"]")),
            std::string::npos)
      << rowOf(14);
  EXPECT_NE(rowOf(28).find(testing::plain(u8"\"changes\":[\"С 11 января, ") + clock(parts[2]) +
                           testing::plain(u8" — доза не меняется\"]")),
            std::string::npos)
      << rowOf(28);
  // One change a day, and only on its day.
  std::size_t said = 0;
  for (std::size_t row = 0; row < calendar.rows().size(); ++row) {
    const std::string json = calendarRowJson(calendar, row, Date{2026, 12, 14});
    for (auto at = json.find("\"changes\""); at != std::string::npos;
         at = json.find("\"changes\"", at + 1)) {
      ++said;
    }
  }
  EXPECT_EQ(said, 2u);
}

// Each half is named by the part it falls in, after the parts before it; the halves a change
// moved keep the names they had before it, and are numbered on from the change.
TEST(Chain, EventNamesAndMovedHalves) {
  const std::vector<PlanPart> parts =
      chainOf(kFirst, {{14, 8 * 60, "0.125", "20"}, {28, 8 * 60, "0", "10"}});
  PlanCalendar calendar;
  recordChain(parts, calendar);
  const EventNames names = chainEventNames(parts, calendar, {"a", "b", "c"});
  ASSERT_EQ(names.partStarts.size(), 2u);
  const std::uint32_t second = names.partStarts[0];
  EXPECT_EQ(names.uid(second - 1), std::to_string(second) + "-a@taper");
  EXPECT_EQ(names.uid(second), std::to_string(second + 1) + "-a-b@taper");
  EXPECT_EQ(names.uid(names.partStarts[1]),
            std::to_string(names.partStarts[1] + 1) + "-a-b-c@taper");
  // The first part alone, as it was: its halves from the first change on are the moved ones.
  const std::vector<Half> alone = halvesOf(parts[0].inputs, 0);
  const std::vector<MovedHalf> moved =
      movedHalves(parts, calendar, names, 14, 21, [](const PlanPart&) { return std::string("?"); });
  std::vector<Half> firstChange;
  for (const MovedHalf& half : moved) {
    if (half.uid.ends_with("-a@taper")) {
      firstChange.push_back(
          {half.day * 1440LL + half.minute, std::bit_cast<std::uint64_t>(half.dose)});
    }
  }
  std::vector<Half> expected;
  for (std::uint32_t i = second; i < alone.size(); ++i) {
    if (alone[i].clock < 21 * 1440) expected.push_back(alone[i]);
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_TRUE(firstChange == expected);
  EXPECT_EQ(moved.front().uid, std::to_string(second + 1) + "-a@taper");
}

TEST(Chain, RefusedChanges) {
  struct Case {
    std::vector<Change> before;
    Change change;
    const char8_t* refusal;
  };
  const Case cases[] = {
      {{},
       {0, 7 * 60, "0.125", "30"},
       u8"|время изменения должно быть позже первой половинки плана."},
      {{},
       {0, 8 * 60, "0.125", "30"},
       u8"|время изменения должно быть позже первой половинки плана."},
      {{},
       {-1, 9 * 60, "0.125", "30"},
       u8"|время изменения должно быть позже первой половинки плана."},
      {{}, {61, 0, "0.125", "30"}, u8"|начиная с этого времени в плане нет ни одной половинки."},
      {{{14, 8 * 60, "0.125", "90"}},
       {10, 0, "0.5", "30"},
       u8"|время изменения должно быть позже первой половинки после предыдущего изменения."},
      {{}, {14, 8 * 60, "x", "30"}, u8"снижение|Нужно число, например 2 или 0.25."},
      {{}, {14, 8 * 60, "0.125", "1.5"}, u8"дни|Нужно целое число, например 3."},
  };
  for (const Case& c : cases) {
    std::vector<PlanPart> parts = chainOf(kFirst, c.before);
    const std::vector<PlanPart> kept = parts;
    const auto refusal = addChange(parts, c.change.day, c.change.minute,
                                   byTablets(c.change.reduction, c.change.days));
    ASSERT_TRUE(refusal) << c.change.day;
    EXPECT_EQ(testing::plain(std::u8string(refusal->answer) + u8"|" + refusal->text),
              testing::plain(c.refusal));
    EXPECT_EQ(parts.size(), kept.size());
    EXPECT_EQ(parts.back().endClock, kept.back().endClock);
  }
}

// A plan ended by its days goes on from its last half, at the dose there; one whose dose ran
// out has nothing to go on from.
TEST(Chain, APlanEndedByItsDaysGoesOnFromItsLastHalf) {
  constexpr TaperInputs kShort{1, 0, 8, 0, 0, 14};  // held for 14 days: the last half 13 at 20:00
  const std::vector<Half> alone = halvesOf(kShort, 0);
  for (const long day : {14L, 15L, 40L}) {
    SCOPED_TRACE(day);
    std::vector<PlanPart> parts{{kShort}};
    ASSERT_FALSE(addChange(parts, day, 9 * 60, byTablets("0.125", "30")));
    ASSERT_EQ(parts.size(), 2u);
    const PlanPart& next = parts[1];
    EXPECT_EQ(next.startDay * 1440LL + next.inputs.startHour * 60 + next.inputs.startMinute,
              alone.back().clock);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(next.inputs.startDose), alone.back().doseBits);
    Takeover at;
    ASSERT_FALSE(findTakeover({{kShort}}, day, 9 * 60, at));
    EXPECT_TRUE(at.afterEnd);
  }
  std::vector<PlanPart> usedUp{{{1, 0, 8, 0, 7, 30}}};
  const auto refusal = addChange(usedUp, 10, 0, byTablets("0.125", "30"));
  ASSERT_TRUE(refusal);
  EXPECT_EQ(testing::plain(refusal->text),
            testing::plain(u8"начиная с этого времени в плане нет ни одной половинки."));
}

// A change held for weeks runs for as many calendar days, whatever the days with a half in
// them: its last half is on the day of the last half before the weeks end.
TEST(Chain, AChangeHeldForWeeksCountsCalendarDays) {
  struct Case {
    const char* name;
    TaperInputs first;
    long day;
    unsigned minute;
    const char* cut;
    const char* weeks;
  };
  const Case cases[] = {
      {"a hold of two weeks at 22:04", {1, 0, 10, 4, 0, 60}, 4, 20 * 60, "0", "2"},
      {"halves two days apart", {0.25, 0, 8, 0, 0, 60}, 3, 0, "0", "2"},
      {"halves days apart, falling", {0.4, 0, 8, 0, 0.01, 90}, 10, 0, "0.01", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PlanPart> parts{{c.first}};
    ChangeAsked asked;
    asked.cut = c.cut;
    asked.weeks = c.weeks;
    ASSERT_FALSE(addChange(parts, c.day, c.minute, asked));
    const PlanPart& held = parts.back();
    const long long start = held.inputs.startHour * 60LL + held.inputs.startMinute;
    const long long end = start + std::stoll(c.weeks) * 7 * 1440;
    const std::vector<Half> halves = halvesOf(held.inputs, 0);
    ASSERT_FALSE(halves.empty());
    long long lastBefore = -1;
    TaperInputs endless = held.inputs;
    endless.dayBudget = 10000;
    for (const Half& half : halvesOf(endless, 0)) {
      if (half.clock < end) lastBefore = half.clock;
    }
    EXPECT_EQ(halves.back().clock / 1440, lastBefore / 1440);
  }
  std::vector<PlanPart> parts{{kFirst}};
  ChangeAsked tooLong;
  tooLong.cut = "0";
  tooLong.weeks = "53";
  const auto refusal = addChange(parts, 14, 0, tooLong);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(testing::plain(std::u8string(refusal->answer) + u8"|" + refusal->text),
            testing::plain(u8"недели|Нужно целое число от 1 до 52, например 2."));
}

// A cut by a share of the dose: each period a part falling by its share of the dose at its
// first half over its weeks, the next from the first half at its end, until the floor; then one
// part at the last period's pace to zero.
TEST(Chain, ACutByAShareOfTheDose) {
  struct Case {
    const char* name;
    TaperInputs first;
    const char *pct, *every, *floor;
  };
  const Case cases[] = {
      {"10 % every 4 weeks to a quarter", {1.5, 0, 8, 0, 0, 30}, "10", "4", "0.25"},
      {"5 % every 2 weeks", {2, 3, 21, 0, 0, 30}, "5", "2", "0.5"},
      {"50 % every week", {4, 0, 8, 0, 0, 30}, "50", "1", "0.25"},
      {"7,5 % every 3 weeks", {1, 0, 9, 30, 0, 30}, "7,5", "3", "0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PlanPart> parts{{c.first}};
    ChangeAsked asked;
    asked.pct = c.pct;
    asked.every = c.every;
    asked.floor = c.floor;
    const auto refusal = addChange(parts, 7, 0, asked);
    ASSERT_FALSE(refusal) << testing::plain(refusal->text);
    ASSERT_GE(parts.size(), 3u);
    TaperInputs read;
    ASSERT_FALSE(acceptAnswer(Question::kReduction, c.pct, read));
    const double pct = read.weeklyReduction;
    const int every = std::stoi(c.every);
    const double floor = std::stod(c.floor);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      SCOPED_TRACE(i);
      const PlanPart& part = parts[i];
      EXPECT_EQ(continuesChange(parts, i), i > 1);
      EXPECT_EQ(part.change, 1u);
      // Its answers as the console takes them: the reduction's digits read back to the bit.
      const auto cut = exactAnswerText(Question::kReduction, part.inputs.weeklyReduction);
      ASSERT_TRUE(cut);
      TaperInputs again;
      ASSERT_FALSE(acceptAnswer(Question::kReduction, *cut, again));
      EXPECT_EQ(again.weeklyReduction, part.inputs.weeklyReduction);
      const bool last = i + 1 == parts.size();
      const double share = part.inputs.startDose * pct / 100 / every;
      if (!last) {
        EXPECT_GT(part.inputs.startDose, floor);
        EXPECT_NEAR(part.inputs.weeklyReduction, share, share * 1e-15);
        // The next period from the first half at this one's weeks' end, at the dose there.
        const long long end =
            part.inputs.startHour * 60LL + part.inputs.startMinute + every * 7LL * 1440;
        const HalfAt next = findHalfFrom(part.inputs, end, INT64_MAX);
        ASSERT_EQ(next.end, LookupEnd::kFound);
        EXPECT_EQ(part.endClock, next.clock);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parts[i + 1].inputs.startDose),
                  std::bit_cast<std::uint64_t>(next.dose));
        // (1 - N/100) of the dose a period before, less what it falls from the weeks' end to
        // that half: at most one interval's worth.
        const double nominal = part.inputs.startDose * (1 - pct / 100);
        const double after = parts[i + 1].inputs.startDose;
        const double slack = part.inputs.weeklyReduction * (720 / after) / 10080;
        EXPECT_LE(after, nominal + 1e-12);
        EXPECT_GE(after, nominal - slack - 1e-12);
      } else {
        EXPECT_LE(part.inputs.startDose, floor);
        EXPECT_EQ(part.inputs.weeklyReduction, parts[i - 1].inputs.weeklyReduction);
      }
    }
    PlanCalendar calendar;
    const PlanSummary summary = recordChain(parts, calendar);
    EXPECT_EQ(summary.end, ScheduleEnd::kDoseUsedUp);
    for (std::size_t half = 1; half < calendar.doses().size(); ++half) {
      ASSERT_LE(calendar.doses()[half], calendar.doses()[half - 1]) << half;
    }
  }
}

TEST(Chain, ACutByAShareRefused) {
  struct Case {
    const char *pct, *every, *floor;
    const char8_t* refusal;
  };
  const Case cases[] = {
      {"0.5", "4", "0.25", u8"процент|Нужно число от 1 до 50, например 10."},
      {"51", "4", "0.25", u8"процент|Нужно число от 1 до 50, например 10."},
      {"x", "4", "0.25", u8"процент|Нужно число от 1 до 50, например 10."},
      {"10%", "4", "0.25", u8"процент|Нужно число от 1 до 50, например 10."},
      {"10", "x", "0.25", u8"недели|Нужно целое число от 1 до 12, например 4."},
      {"10", "0", "0.25", u8"недели|Нужно целое число от 1 до 12, например 4."},
      {"10", "13", "0.25", u8"недели|Нужно целое число от 1 до 12, например 4."},
      {"10", "4", "0", u8"порог|Нужно число больше 0, например 0.25."},
      {"10", "4", "2",
       u8"порог|Суточная доза на момент изменения (1.25 табл.) уже равна этому порогу или "
       u8"меньше его: укажите порог меньше или выберите снижение в таблетках."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::plain(c.refusal));
    std::vector<PlanPart> parts{{kFirst}};
    ChangeAsked asked;
    asked.pct = c.pct;
    asked.every = c.every;
    asked.floor = c.floor;
    const auto refusal = addChange(parts, 7, 0, asked);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(testing::plain(std::u8string(refusal->answer) + u8"|" + refusal->text),
              testing::plain(c.refusal));
    EXPECT_EQ(parts.size(), 1u);
  }
}

// A change within a cut by a share cuts the period it falls in and takes the later ones out;
// the reminders of those are cancelled with the names they had.
TEST(Chain, AChangeWithinACutByAShare) {
  std::vector<PlanPart> parts{{{1.5, 0, 8, 0, 0, 30}}};
  ChangeAsked share;
  share.pct = "10";
  share.every = "2";
  share.floor = "0.25";
  ASSERT_FALSE(addChange(parts, 7, 0, share));
  const std::vector<PlanPart> before = parts;
  ASSERT_GE(before.size(), 5u);
  // In the third period.
  const long day = before[3].startDay + 3;
  ASSERT_FALSE(addChange(parts, day, 0, byTablets("0", "10")));
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_FALSE(continuesChange(parts, 4));
  EXPECT_EQ(parts[4].change, 2u);
  EXPECT_EQ(parts[4].replaced.size(), before.size() - 4);
  EXPECT_EQ(parts[4].replacedEnd, before[3].endClock);
  EXPECT_EQ(
      parts[3].startDay * 1440 + parts[3].endClock,
      parts[4].startDay * 1440LL + parts[4].inputs.startHour * 60 + parts[4].inputs.startMinute);

  PlanCalendar calendar;
  recordChain(parts, calendar);
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < parts.size(); ++i) keys.push_back("k" + std::to_string(i));
  const EventNames names = chainEventNames(parts, calendar, keys);
  const std::vector<MovedHalf> moved =
      movedHalves(parts, calendar, names, 0, 10000,
                  [](const PlanPart& part) { return "r" + std::to_string(part.startDay); });
  // The plan as it stood: its halves from the change on, each named as it was there.
  PlanCalendar old;
  recordChain(before, old);
  std::vector<std::string> oldKeys(keys.begin(), keys.begin() + 4);
  for (std::size_t i = 4; i < before.size(); ++i)
    oldKeys.push_back("r" + std::to_string(before[i].startDay));
  const EventNames oldNames = chainEventNames(before, old, oldKeys);
  const std::uint32_t from = names.partStarts[3];
  std::vector<std::string> expected, got;
  for (std::uint32_t half = from; half < old.minutes().size(); ++half) {
    expected.push_back(oldNames.uid(half) + "@" + std::to_string(old.dayOfHalf(half)) + ":" +
                       std::to_string(old.minutes()[half]));
  }
  for (const MovedHalf& half : moved) {
    if (half.uid.find("-k3") == std::string::npos) continue;  // the first change's
    got.push_back(half.uid + "@" + std::to_string(half.day) + ":" + std::to_string(half.minute));
  }
  EXPECT_EQ(got, expected);
}

// A half taken at another time: from it, every later half moved by as many minutes (give or
// take the one the new start rounds by), the doses the same, the plan ending as it did.
TEST(Chain, AHalfTakenAtAnotherTimeMovesTheRest) {
  struct Case {
    const char* name;
    std::vector<PlanPart> parts;
    std::size_t half;  // which half of the chain
    long long minutes;
  };
  std::vector<PlanPart> share{{{1.5, 0, 8, 0, 0, 30}}};
  ChangeAsked byShare;
  byShare.pct = "10";
  byShare.every = "2";
  byShare.floor = "0.5";
  EXPECT_FALSE(addChange(share, 7, 0, byShare));
  const Case cases[] = {
      {"40 minutes late", {{kFirst}}, 30, 40},
      {"3 hours late, at night", {{{1, 0, 22, 0, 0.125, 60}}}, 21, 180},
      {"half an hour early", {{kFirst}}, 30, -30},
      {"a plan ended by its days", {{{2, 0, 8, 0, 0.25, 5}}}, 6, 25},
      // Its last half, 23:50, moved past midnight: a day more.
      {"ended by its days, past midnight", {{{1, 0, 23, 50, 0, 3}}}, 3, 25},
      {"within a cut by a share", share, 90, 75},
      {"within a cut by a share, early", share, 90, -40},
      {"the first half of a period", share, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlanCalendar before;
    const PlanSummary was = recordChain(c.parts, before);
    const std::vector<Half> old = halvesOf(before);
    std::size_t at = c.half;
    if (std::string(c.name) == "the first half of a period") {
      at = before.halfFrom(c.parts[3].startDay * 1440LL + c.parts[3].inputs.startHour * 60 +
                           c.parts[3].inputs.startMinute);
    }
    ASSERT_LT(at, old.size());
    std::vector<PlanPart> parts = c.parts;
    ChangeAsked taken;
    taken.half = "h";
    taken.taken = "t";
    taken.takenClock = old[at].clock + c.minutes;
    const auto refusal = addChange(parts, static_cast<long>(old[at].clock / 1440),
                                   static_cast<unsigned>(old[at].clock % 1440), taken);
    ASSERT_FALSE(refusal) << testing::plain(refusal->text);
    PlanCalendar after;
    const PlanSummary now = recordChain(parts, after);
    const std::vector<Half> moved = halvesOf(after);
    // A plan ended by its days holds its last day whole: moved past midnight, that day's halves.
    ASSERT_GE(moved.size(), old.size());
    for (std::size_t i = old.size(); i < moved.size(); ++i) {
      EXPECT_EQ(was.end, ScheduleEnd::kDaysUsedUp);
      EXPECT_EQ(moved[i].clock / 1440, moved[old.size() - 1].clock / 1440);
    }
    EXPECT_EQ(now.end, was.end);
    for (std::size_t i = 0; i < old.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(moved[i].doseBits, old[i].doseBits);
      if (i < at) {
        ASSERT_EQ(moved[i].clock, old[i].clock);
      } else if (i == at) {
        ASSERT_EQ(moved[i].clock, old[i].clock + c.minutes);
      } else {
        ASSERT_LE(std::llabs(moved[i].clock - old[i].clock - c.minutes), 1);
      }
    }
    // Said where it was taken, instead of when.
    bool said = false;
    for (const auto& change : after.changes()) {
      said = said || (change.insteadOf == old[at].clock &&
                      change.day * 1440LL + change.minute == old[at].clock + c.minutes);
    }
    EXPECT_TRUE(said);
    // Undone, the plan as it was.
    const std::vector<PlanPart> undone = withoutLastChange(parts);
    PlanCalendar again;
    recordChain(undone, again);
    EXPECT_TRUE(halvesOf(again) == old);
  }
}

TEST(Chain, AHalfTakenAtAnotherTimeRefused) {
  PlanCalendar calendar;
  recordChain({{kFirst}}, calendar);
  const std::vector<Half> halves = halvesOf(calendar);
  const auto refusalOf = [&](long long half, long long taken) {
    std::vector<PlanPart> parts{{kFirst}};
    ChangeAsked asked;
    asked.half = "h";
    asked.taken = "t";
    asked.takenClock = taken;
    const auto refusal =
        addChange(parts, static_cast<long>(half / 1440), static_cast<unsigned>(half % 1440), asked);
    EXPECT_EQ(parts.size(), 1u);
    return refusal ? testing::plain(std::u8string(refusal->answer) + u8"|" + refusal->text)
                   : std::string("none");
  };
  const long long h = halves[30].clock;
  EXPECT_EQ(refusalOf(h, halves[31].clock), testing::plain(u8"время|Это уже время следующей "
                                                           u8"половинки (" +
                                                           clockText(halves[31].clock % 1440) +
                                                           u8"): две половинки сразу не "
                                                           u8"принимают. Укажите время раньше "
                                                           u8"неё."));
  EXPECT_EQ(refusalOf(h, halves[29].clock),
            testing::plain(u8"время|Предыдущая половинка — в " +
                           clockText(halves[29].clock % 1440) + u8": укажите время позже неё."));
  EXPECT_EQ(refusalOf(h, h), testing::plain(u8"время|Это и есть время этой половинки по плану."));
  EXPECT_EQ(refusalOf(h + 1, h + 30), testing::plain(u8"половинка|В это время по плану нет "
                                                     u8"половинки."));
  EXPECT_EQ(
      refusalOf(halves[0].clock, halves[0].clock + 10),
      testing::plain(u8"половинка|Это первая половинка плана: если её приняли в другое время, "
                     u8"измените время начала плана."));
  // Halves a day apart: 12 hours is the most.
  std::vector<PlanPart> sparse{{{0.4, 0, 8, 0, 0, 30}}};
  PlanCalendar sparseCalendar;
  recordChain(sparse, sparseCalendar);
  const long long far = halvesOf(sparseCalendar)[3].clock;
  ChangeAsked asked;
  asked.half = "h";
  asked.taken = "t";
  asked.takenClock = far + 13 * 60;
  const auto refusal =
      addChange(sparse, static_cast<long>(far / 1440), static_cast<unsigned>(far % 1440), asked);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(
      testing::plain(refusal->text),
      testing::plain(u8"Время приёма может отличаться от времени по плану не больше чем на 12 "
                     u8"часов."));
}

// What a chain holds is counted from its parts' own schedules: a calendar too short to keep it
// all gives the same halves, days, nights and last day as one that keeps it all.
TEST(Chain, ItsTotalsWhateverTheCalendarKeeps) {
  std::vector<PlanPart> parts{{{2, 0, 8, 0, 0.25, 30}}};
  ASSERT_FALSE(addChange(parts, 3, 0, byTablets("0", "200")));
  ChangeAsked share;
  share.pct = "10";
  share.every = "2";
  share.floor = "0.25";
  ASSERT_FALSE(addChange(parts, 100, 0, share));
  PlanCalendar whole;
  const PlanSummary all = recordChain(parts, whole);
  ASSERT_TRUE(whole.complete());
  ASSERT_GT(all.halves, 500);
  PlanCalendar cut(500);
  const PlanSummary counted = recordChain(parts, cut);
  EXPECT_FALSE(cut.complete());
  EXPECT_EQ(counted.halves, all.halves);
  EXPECT_EQ(counted.daysWithAHalf, all.daysWithAHalf);
  EXPECT_EQ(counted.nightHalves, all.nightHalves);
  EXPECT_EQ(counted.lastDayNumber, all.lastDayNumber);
  EXPECT_EQ(counted.end, all.end);
  // Said so where the calendar would be, with the files the whole plan is in.
  EXPECT_EQ(testing::plain(calendarWithheldText(whole, parts.size())), "");
  const std::string said = testing::plain(calendarWithheldText(cut, parts.size()));
  EXPECT_TRUE(
      said.starts_with("Календарь не показан: в этом плане больше половинок, чем "
                       "помещается на странице (предел — 500)."))
      << said;
  EXPECT_TRUE(said.ends_with("весь план — в файлах table.txt, по одному на каждую часть плана."))
      << said;
  EXPECT_TRUE(
      testing::plain(calendarWithheldText(cut, 1)).ends_with("весь план — в файле table.txt."));
}

// A dose the plan holds in all its bits is written with enough digits for the console to read
// back exactly that number.
TEST(Chain, ExactAnswerTextReadsBackToTheBit) {
  for (const double dose : {1.0, 1.5, 1.0000000000000002, 0.1 + 0.2, 1.7320508075688772,
                            0.0009765625000000002, 719.9999999999999}) {
    const auto text = exactAnswerText(Question::kDose, dose);
    ASSERT_TRUE(text) << dose;
    TaperInputs read;
    EXPECT_FALSE(acceptAnswer(Question::kDose, *text, read)) << *text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read.startDose), std::bit_cast<std::uint64_t>(dose))
        << *text;
  }
  EXPECT_EQ(exactAnswerText(Question::kDose, 1.0000000000000002), "1.0000000000000002");
  EXPECT_EQ(exactAnswerText(Question::kDose, 1.5), "1.5");
}

}  // namespace
}  // namespace taper
