#include "calendar/plan_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "calendar/calendar_text.h"
#include "calendar/change_check.h"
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

// 1.5 tablets from Monday 4 January 2027, 08:00, a quarter less a week for 36 days; then the
// changes given, laid out as the page lays them out.
Plan planOf(const std::vector<Change>& changes, TaperInputs first = {1.5, 0, 8, 0, 0.25, 36},
            std::size_t calendarHalves = 1u << 20) {
  Plan plan(calendarHalves);
  MemorySink sink;
  Report report(sink);
  EXPECT_TRUE(plan.make(first, Date{2027, 1, 4}, report));
  for (const Change& change : changes) {
    const auto refusal =
        plan.addChange(change.day, change.minute, byTablets(change.reduction, change.days));
    EXPECT_FALSE(refusal) << testing::plain(refusal ? refusal->text : u8"");
  }
  plan.layOut();
  return plan;
}

// The taper lived as a patient lived it: a hold from 18 January, 17:00, for 14 days, then 0.125
// a week from 30 January, 10:00.
const std::vector<Change> kHoldThenSlower = {{14, 17 * 60, "0", "14"},
                                             {26, 10 * 60, "0,125", "60"}};

std::string nowOf(const Plan& plan, Date day, unsigned minute) {
  return planNowJson(plan, day, minute);
}

TEST(PlanText, NowIsThePartInForceNeverTheFirst) {
  const Plan plan = planOf(kHoldThenSlower);
  ASSERT_EQ(plan.parts().size(), 3u);
  // Before the start, on it, in the hold and in the last part: each part's own dose and pace.
  const std::string before = nowOf(plan, {2027, 1, 3}, 12 * 60);
  EXPECT_NE(before.find(R"("part":1,)"), std::string::npos) << before;
  EXPECT_NE(before.find(R"("begun":false)"), std::string::npos) << before;
  EXPECT_NE(before.find("Темп: снижение на 0.25 табл. за неделю с 4 января, 08:00, по 18 января, "
                        "05:36."),
            std::string::npos)
      << before;
  const std::string hold = nowOf(plan, {2027, 1, 25}, 12 * 60);
  EXPECT_NE(hold.find(R"("part":2,)"), std::string::npos) << hold;
  EXPECT_NE(hold.find(R"("doseValue":"0.99")"), std::string::npos) << hold;
  EXPECT_NE(hold.find("Темп: доза не меняется с 18 января, 17:34, по 30 января, 09:33."),
            std::string::npos)
      << hold;
  // What is to come after the part in force is said; nothing after the last part.
  EXPECT_NE(hold.find("Затем темп изменится: с 30 января 2027, 21:44 — снижение на 0.125 табл. "
                      "за неделю."),
            std::string::npos)
      << hold;
  const std::string last = nowOf(plan, {2027, 2, 4}, 12 * 60);
  EXPECT_NE(last.find(R"("part":3,)"), std::string::npos) << last;
  EXPECT_NE(last.find("Темп: снижение на 0.125 табл. за неделю с 30 января, 21:44."),
            std::string::npos)
      << last;
  EXPECT_NE(last.find("Доза дойдёт до нуля: последняя половинка — 21 марта 2027 в 19:38."),
            std::string::npos)
      << last;
  EXPECT_NE(last.find(R"("later":"")"), std::string::npos) << last;
  // The start date's field says the chain's dose, not the first part's.
  EXPECT_NE(last.find(R"("startNote":"Эта дата уже прошла: по плану приём начался 4 января 2027; )"
                      R"(суточная доза на момент следующей половинки — 0.90 табл.")"),
            std::string::npos)
      << last;
  // After the last half: over, and said so; nothing to take.
  const std::string after = nowOf(plan, {2027, 3, 22}, 0);
  EXPECT_NE(after.find(R"("part":3,)"), std::string::npos) << after;
  EXPECT_NE(after.find(R"("doseValue":"")"), std::string::npos) << after;
  EXPECT_NE(after.find(R"("over":true)"), std::string::npos) << after;
  EXPECT_NE(after.find("Все половинки плана уже прошли"), std::string::npos) << after;
}

// A reduction as typed is said as typed; one worked out from a share of the dose, rounded and
// said as about.
TEST(PlanText, WeeklyAmountsAsAPersonReadsThem) {
  const std::pair<double, const char8_t*> cases[] = {
      {0.125, u8"на 0.125 табл. за неделю"},
      {0.03125, u8"на 0.03125 табл. за неделю"},
      {2, u8"на 2 табл. за неделю"},
      {0.024644168339528687, u8"примерно на 0.025 табл. за неделю"},
      {0.006842, u8"примерно на 0.006842 табл. за неделю"},
      {0.0068421234, u8"примерно на 0.006842 табл. за неделю"},
  };
  for (const auto& [amount, said] : cases) {
    EXPECT_EQ(testing::plain(weeklyAmountText(amount)), testing::plain(said)) << amount;
  }
}

// The periods of a cut by a share of the dose are its own: its start is the last change of pace
// said, however many periods follow; its paces read as amounts, not long digits.
TEST(PlanText, ACutByAShareIsOneChange) {
  Plan plan = planOf({});
  ChangeAsked share;
  share.pct = "10";
  share.every = "2";
  share.floor = "0.5";
  ASSERT_FALSE(plan.addChange(7, 0, share));
  plan.layOut();
  ASSERT_GT(plan.parts().size(), 4u);
  EXPECT_EQ(plan.changes(), 1u);
  const std::u8string changed = planChangedText(plan, 400 * 1440LL);
  EXPECT_TRUE(changed.starts_with(u8"Последнее изменение темпа — с 11 января 2027, "))
      << testing::plain(changed);
  const std::string now = nowOf(plan, {2027, 2, 1}, 12 * 60);
  EXPECT_NE(now.find("Темп: снижение примерно на 0.056 табл. за неделю с 25 января"),
            std::string::npos)
      << now;
  EXPECT_NE(now.find("Последнее изменение темпа — с 11 января 2027, 04:45"), std::string::npos)
      << now;
  // On paper, the rule as she asked for it, then its parts.
  const std::string paper = planPaperJson(plan);
  EXPECT_NE(
      paper.find(
          R"(["Изменение темпа № 1:","с 11 января 2027, 04:45 — снижение на 10 % от )"
          R"(суточной дозы за каждые 2 нед., пока суточная доза в начале периода выше 0.5 табл., )"
          R"(затем до нуля"],["Изменение темпа № 1, часть 2 плана:",)"),
      std::string::npos)
      << paper;
  EXPECT_EQ(testing::plain(planFileStem(plan, {2027, 3, 1})),
            testing::plain(u8"2027-01-04-изменён-2027-01-11"));
}

// A half taken at another time is no change of pace: the pace in force is said from where it
// began, and the last change named is the pace's. Only halves from the last one due on are
// offered: one before would move halves already taken.
TEST(PlanText, AHalfTakenLateIsNoChangeOfPace) {
  Plan plan = planOf({kHoldThenSlower.front()});
  const std::string choices = planTakenChoicesJson(plan, {2027, 1, 20}, 12 * 60);
  EXPECT_EQ(choices.find("вчера"), std::string::npos) << choices;
  ASSERT_NE(choices.find(R"({"half":"2027-01-20T)"), std::string::npos) << choices;
  const std::size_t at = choices.find(R"({"half":")") + 9;
  const std::string half = choices.substr(at, 16);
  ChangeAsked taken;
  taken.half = half;
  taken.taken = half.substr(0, 11) + "11:00";
  std::u8string why;
  const auto moment = readChangeMoment(plan, half, why);
  ASSERT_TRUE(moment);
  ASSERT_FALSE(readTaken(plan, taken));
  ASSERT_FALSE(plan.addChange(moment->day, moment->minute, taken));
  plan.layOut();
  const std::string now = nowOf(plan, {2027, 1, 21}, 12 * 60);
  EXPECT_NE(now.find("Темп: доза не меняется с 18 января, 17:34, по "), std::string::npos) << now;
  EXPECT_NE(now.find("Последнее изменение темпа — с 18 января 2027, 17:34 (частей в плане: 3)."),
            std::string::npos)
      << now;
}

// A plan whose days ran out before its dose goes on by a change of pace at its last half,
// never by more days for its first part: that would lose its changes. "Продолжить" is offered
// with that half's moment and the pace it had.
TEST(PlanText, APlanStoppedShortGoesOnByAChange) {
  const Plan plan = planOf({kHoldThenSlower.front()});
  const std::string before = nowOf(plan, {2027, 1, 25}, 12 * 60);
  EXPECT_NE(before.find("Чтобы продлить план, нажмите «Продолжить»: план продолжится с этой "
                        "последней половинки, с прежним или новым темпом."),
            std::string::npos)
      << before;
  EXPECT_NE(before.find(R"("goesOn":"2027-01-31T22:04","goesOnCut":"0")"), std::string::npos)
      << before;
  const std::string after = nowOf(plan, {2027, 2, 4}, 2 * 60);
  EXPECT_NE(after.find("План закончился, а доза до нуля не дошла"), std::string::npos) << after;
  EXPECT_NE(after.find("Чтобы продлить план, нажмите «Продолжить» в разделе «Сейчас»: план "
                       "продолжится с этой последней половинки, с прежним или новым темпом."),
            std::string::npos)
      << after;
  EXPECT_NE(after.find(R"("goesOn":"2027-01-31T22:04")"), std::string::npos) << after;
  EXPECT_EQ(after.find("До нуля"), std::string::npos) << after;
  // A plan whose dose runs out has nothing to go on from.
  const Plan toZero = planOf(kHoldThenSlower);
  ASSERT_EQ(toZero.summary().end, ScheduleEnd::kDoseUsedUp);
  const std::string ended = nowOf(toZero, {2027, 1, 25}, 12 * 60);
  EXPECT_NE(ended.find(R"("goesOn":"","goesOnCut":"")"), std::string::npos) << ended;
}

// Each change adds its part from the half it takes over at, the parts before it left as they
// are: the calendar is the one the whole chain laid out afresh would have, to the bit.
TEST(PlanText, AChangeAddsItsPartAlone) {
  const std::vector<std::vector<Change>> chains = {
      kHoldThenSlower,
      {{2, 12 * 60, "0.125", "30"}, {20, 0, "0.5", "40"}, {30, 8 * 60, "0", "5"}},
      // A change on the very minute of a half, and one in a week without a half.
      {{0, 14 * 60, "0.5", "5"}},
  };
  for (const auto& changes : chains) {
    SCOPED_TRACE(changes.size());
    const Plan plan = planOf(changes);
    ASSERT_EQ(plan.parts().size(), changes.size() + 1);
    PlanCalendar afresh(1u << 20);
    const PlanSummary whole = recordChain(plan.parts(), afresh);
    const PlanCalendar& kept = plan.calendar();
    EXPECT_EQ(kept.minutes(), afresh.minutes());
    ASSERT_EQ(kept.doses().size(), afresh.doses().size());
    for (std::size_t i = 0; i < kept.doses().size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(kept.doses()[i]),
                std::bit_cast<std::uint64_t>(afresh.doses()[i]));
    }
    ASSERT_EQ(kept.days().size(), afresh.days().size());
    for (std::size_t i = 0; i < kept.days().size(); ++i) {
      EXPECT_EQ(kept.days()[i].day, afresh.days()[i].day);
      EXPECT_EQ(kept.days()[i].firstHalf, afresh.days()[i].firstHalf);
    }
    EXPECT_EQ(kept.changes().size(), afresh.changes().size());
    EXPECT_EQ(kept.rows().size(), afresh.rows().size());
    EXPECT_EQ(plan.summary().halves, whole.halves);
    EXPECT_EQ(plan.summary().daysWithAHalf, whole.daysWithAHalf);
    EXPECT_EQ(plan.summary().lastDayNumber, whole.lastDayNumber);
    EXPECT_EQ(plan.summary().nightHalves, whole.nightHalves);
    EXPECT_EQ(plan.summary().end, whole.end);
  }
}

TEST(PlanText, StartNoteOfTheChain) {
  const Plan plan = planOf(kHoldThenSlower);
  EXPECT_EQ(testing::plain(planStartNote(plan, {2027, 1, 4}, 23 * 60)), "");
  EXPECT_EQ(testing::plain(planStartNote(plan, {2027, 1, 25}, 12 * 60)),
            "Эта дата уже прошла: по плану приём начался 4 января 2027; суточная доза на момент "
            "следующей половинки — 0.99 табл.");
  EXPECT_EQ(testing::plain(planStartNote(plan, {2027, 4, 1}, 0)),
            "Эта дата уже прошла: по плану приём начался 4 января 2027, и все половинки плана уже "
            "позади.");
}

TEST(PlanText, TheWholeChainSaidAndNamed) {
  struct Case {
    const char* name;
    std::vector<Change> changes;
    const char* changed;
    const char* stem;
    const char* days;
  };
  const Case cases[] = {
      {"no change", {}, "", "2027-01-04", ""},
      {"a hold, then slower", kHoldThenSlower,
       "Последнее изменение темпа — с 30 января 2027, 21:44 (частей в плане: 3).",
       "2027-01-04-изменён-2027-01-30", "77 (с 4 января по 21 марта 2027)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Plan plan = planOf(c.changes);
    // Once every change has come (the clock here long after the plan).
    EXPECT_EQ(testing::plain(planChangedText(plan, 1'000'000)), c.changed);
    EXPECT_EQ(testing::plain(planFileStem(plan, {2030, 1, 1})), c.stem);
    EXPECT_EQ(testing::plain(planDaysText(plan)), c.days);
  }
  const Plan plan = planOf(kHoldThenSlower);
  // A change still to come is named as the next, the nearest of them; none as made.
  const struct {
    long long clock;
    const char* said;
  } moments[] = {
      {0, "Следующее изменение темпа — с 18 января 2027, 17:34 (частей в плане: 3)."},
      {14 * 1440 + 17 * 60 + 34,
       "Следующее изменение темпа — с 30 января 2027, 21:44 (частей в плане: 3)."},
      {26 * 1440 + 21 * 60 + 44,
       "Последнее изменение темпа — с 30 января 2027, 21:44 (частей в плане: 3)."},
  };
  for (const auto& moment : moments) {
    EXPECT_EQ(testing::plain(planChangedText(plan, moment.clock)), moment.said) << moment.clock;
  }
  const std::string parts = planPartsJson(plan);
  EXPECT_NE(
      parts.find(R"("heading":"Часть 2 — с 18 января 2027, 17:34, по 30 января 2027, 09:33")"),
      std::string::npos)
      << parts;
  EXPECT_NE(parts.find(R"("startDose":"0.99","endDose":"0.99","pace":"доза не меняется")"),
            std::string::npos)
      << parts;
  EXPECT_EQ(testing::plain(planPartNote(plan, 1)), "Часть 2 плана: с 18 января 2027 в 17:34");
  EXPECT_EQ(testing::plain(planRemindersSuffix(plan)), "-changed-2027-01-30");
  // What it holds, with the days of the whole; its end as to come until it has come.
  const long long lastHalf =
      plan.clockOfHalf(static_cast<std::uint32_t>(plan.calendar().minutes().size() - 1));
  EXPECT_EQ(testing::plain(chainFacts(plan, lastHalf)),
            "План составлен (частей: 3, дней в плане: 77, половинок: 116, дней с приёмом: 69); "
            "доза дойдёт до нуля: последняя половинка — на 77-й день.");
  EXPECT_NE(testing::plain(chainFacts(plan, lastHalf + 1)).find("доза дошла до нуля"),
            std::string::npos);
}

// A plan too long for its calendar has the same parts at a glance, each from its own schedule:
// its first and last half, and the doses at them.
TEST(PlanText, PartsTheSameWhateverTheCalendarKeeps) {
  const Plan whole = planOf(kHoldThenSlower);
  const Plan cut = planOf(kHoldThenSlower, {1.5, 0, 8, 0, 0.25, 36}, 50);
  ASSERT_TRUE(whole.calendar().complete());
  ASSERT_FALSE(cut.calendar().complete());
  EXPECT_EQ(planPartsJson(cut), planPartsJson(whole));
}

TEST(PlanText, PlanWithoutADateSaysNoNow) {
  Plan plan(1u << 20);
  MemorySink sink;
  Report report(sink);
  ASSERT_TRUE(plan.make({1.5, 0, 8, 0, 0.25, 36}, std::nullopt, report));
  EXPECT_EQ(nowOf(plan, {2027, 1, 4}, 0), R"({"part":0,"parts":1})");
  EXPECT_EQ(planPartsJson(plan), "[]");
  EXPECT_EQ(testing::plain(planFileStem(plan, {2027, 2, 1})), "2027-02-01");
  // A date on another weekday than the one answered dates nothing.
  ASSERT_TRUE(plan.make({1.5, 1, 8, 0, 0.25, 36}, Date{2027, 1, 4}, report));
  EXPECT_FALSE(plan.startDate());
}

}  // namespace
}  // namespace taper
