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
#include "engine/report.h"
#include "test_util.h"

namespace taper {
namespace {

struct Change {
  long day;
  unsigned minute;
  const char* reduction;
  const char* days;
};

std::vector<PlanPart> chainOf(const TaperInputs& first, const std::vector<Change>& changes) {
  std::vector<PlanPart> parts{{first}};
  for (const Change& change : changes) {
    const auto refusal = addChange(parts, change.day, change.minute, change.reduction, change.days);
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
  const std::vector<MovedHalf> moved = movedHalves(parts, calendar, names, 14, 21);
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
    const auto refusal =
        addChange(parts, c.change.day, c.change.minute, c.change.reduction, c.change.days);
    ASSERT_TRUE(refusal) << c.change.day;
    EXPECT_EQ(testing::plain(std::u8string(refusal->answer) + u8"|" + refusal->text),
              testing::plain(c.refusal));
    EXPECT_EQ(parts.size(), kept.size());
    EXPECT_EQ(parts.back().endClock, kept.back().endClock);
  }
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
