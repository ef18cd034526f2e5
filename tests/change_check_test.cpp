#include "calendar/change_check.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/report.h"
#include "test_util.h"

namespace taper {
namespace {

// 1.5 tablets from Monday 4 January 2027, 08:00, a quarter less a week for 36 days.
Plan firstPart() {
  Plan plan(1u << 20);
  MemorySink sink;
  Report report(sink);
  EXPECT_TRUE(plan.make({1.5, 0, 8, 0, 0.25, 36}, Date{2027, 1, 4}, report));
  return plan;
}

// The change form checked as it is typed, on 18 January 2027 at 17:00, by the first form's
// rules: a refusal at its answer, a likely typo, where the change takes over and at what dose,
// a moment already past.
TEST(ChangeCheck, TheChangeFormByTheFirstFormsRules) {
  const Plan plan = firstPart();
  struct Case {
    const char* name;
    const char* moment;
    const char* cut;
    const char* days;
    const char* says;  // a piece of the JSON that must be there
  };
  const Case cases[] = {
      {"a hold from now", "2027-01-18T17:00", "0", "14",
       R"("takeover":"Новый темп начнётся с половинки 18 января 2027 в 17:34; суточная доза на момент этой половинки — 0.99 табл.","past":"")"},
      {"a moment already past", "2027-01-11T08:00", "0.125", "30",
       R"("past":"Это время уже прошло: половинки с 11 января 2027, )"},
      {"a dose that would grow", "2027-01-18T17:00", "-0,25", "14",
       R"("cut":"При изменении темпа доза не может расти: нужно число не меньше 0, например 0.125.")"},
      {"125 for 0.125", "2027-01-18T17:00", "125", "14",
       R"("cutWarning":"Внимание: снижение за неделю (125 табл.) не меньше суточной дозы на момент изменения (0.99 табл.), и доза дойдёт до нуля за первую же неделю. Проверьте, нет ли опечатки.")"},
      {"more than the dose in force", "2027-01-18T17:00", "1", "14",
       R"("cutWarning":"Внимание: снижение за неделю (1 табл.)"},
      {"no reduction typed", "2027-01-18T17:00", "", "14", R"("cut":"Нужно число)"},
      {"days not a number", "2027-01-18T17:00", "0.125", "x", R"("days":"Нужно целое число)"},
      {"before the first half", "2027-01-04T07:00", "0.125", "30",
       R"("moment":"Время изменения должно быть позже первой половинки плана (4 января 2027, 08:00).")"},
      {"no time", "2027-01-18T", "0.125", "30",
       R"("moment":"Нужны и дата, и время, когда меняется темп.")"},
      // A link's moment typed by hand: what is wrong with it.
      {"an hour of one digit", "2027-01-18T8:00", "0.125", "30",
       R"("moment":"Время «8:00» записано неверно: нужно в виде ЧЧ:ММ, например 08:00.")"},
      {"seconds too", "2027-01-18T08:00:30", "0.125", "30",
       R"("moment":"Время «08:00:30» записано неверно: нужно в виде ЧЧ:ММ, например 08:00.")"},
      {"a date of one-digit parts", "2027-1-18T08:00", "0.125", "30",
       R"("moment":"Дата «2027-1-18» записана неверно: нужно в виде ГГГГ-ММ-ДД, например )"
       R"(2027-01-05.")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeAsked asked;
    asked.cut = c.cut;
    asked.days = c.days;
    const std::string said = changeCheckJson(plan, c.moment, asked, {2027, 1, 18}, 17 * 60);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  // An answer the plan takes leaves nothing to say of it.
  ChangeAsked fineAsked;
  fineAsked.cut = "0,125";
  fineAsked.days = "60";
  const std::string fine =
      changeCheckJson(plan, "2027-01-18T17:00", fineAsked, {2027, 1, 18}, 17 * 60);
  EXPECT_NE(
      fine.find(
          R"({"moment":"","cut":"","days":"","weeks":"","pct":"","every":"","floor":"","half":"","taken":"","cutWarning":"")"),
      std::string::npos)
      << fine;
}

// Each kind of change refused at its own answer, by its key; a moment after the plan ended by
// its days said as its end, from its last half.
TEST(ChangeCheck, EachKindAtItsAnswers) {
  const Plan plan = firstPart();
  const auto check = [&](const char* typed) {
    std::string moment;
    const ChangeAsked asked = readChangeAsked(typed, moment);
    return changeCheckJson(plan, moment, asked, {2027, 1, 20}, 12 * 60);
  };
  struct Case {
    const char* typed;
    const char* says;
  };
  const Case cases[] = {
      {"change=2027-01-18T17:00&cut=0&weeks=60", R"("weeks":"Нужно целое число от 1 до 52)"},
      {"change=2027-01-18T17:00&cut=0&weeks=2", R"("days":"","weeks":"","pct":"")"},
      {"change=2027-01-18T17:00&pct=70&every=4&floor=0.25", R"("pct":"Нужно число от 1 до 50)"},
      {"change=2027-01-18T17:00&pct=10&every=20&floor=0.25",
       R"("every":"Нужно целое число от 1 до 12)"},
      {"change=2027-01-18T17:00&pct=10&every=4&floor=x", R"("floor":"Нужно число)"},
      {"change=2027-01-18T17:00&pct=10&every=4&floor=0.25",
       R"("pct":"","every":"","floor":"","half":"","taken":"","cutWarning":"")"},
      // A half taken at another time: 18 January's at 17:34, taken at 18:14, or refused.
      {"half=2027-01-18T17:34&taken=2027-01-18T18:14",
       R"("moved":"Все следующие половинки сдвинутся на 40 мин позже, дозы останутся прежними.")"},
      {"half=2027-01-18T17:34&taken=2027-01-18T15:04",
       R"("moved":"Все следующие половинки сдвинутся на 2 ч 30 мин раньше, )"},
      {"half=2027-01-18T17:35&taken=2027-01-18T18:14",
       R"("half":"В это время по плану нет половинки.")"},
      {"half=2027-01-18T17:34&taken=2027-01-18T",
       R"("taken":"Нужны и дата, и время, когда приняли )"},
      {"half=2027-01-18T17:34&taken=2027-01-19T17:34",
       R"("taken":"Время приёма может отличаться от времени по плану не больше чем на 12 )"},
      {"half=2027-01-04T16:00&taken=2027-01-05T00:30",
       R"("taken":"Это уже время следующей половинки (00:0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string said = check(c.typed);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  // A half said taken at a time still to come would be taken again when it comes.
  {
    std::string moment;
    const ChangeAsked asked =
        readChangeAsked("half=2027-01-18T17:34&taken=2027-01-18T18:14", moment);
    const std::string early = changeCheckJson(plan, moment, asked, {2027, 1, 18}, 17 * 60 + 50);
    EXPECT_NE(early.find(R"("taken":"Это время ещё не наступило: укажите, когда половинку )"
                         R"(приняли на самом деле.")"),
              std::string::npos)
        << early;
    const ChangeAsked empty = readChangeAsked("half=2027-01-18T17:34&taken=2027-01-18T", moment);
    const std::string none = changeCheckJson(plan, moment, empty, {2027, 1, 18}, 20 * 60);
    EXPECT_NE(none.find(R"("taken":"Нужны и дата, и время, когда приняли половинку.")"),
              std::string::npos)
        << none;
  }
  // The first part of 36 days ends on 8 February at its last half; a change after it goes on
  // from there.
  Plan ended = firstPart();
  ChangeAsked hold;
  hold.cut = "0";
  hold.days = "14";
  ASSERT_FALSE(ended.addChange(14, 17 * 60, hold));
  std::string moment;
  const ChangeAsked asked = readChangeAsked("change=2027-02-01T10:00&cut=0.125&days=60", moment);
  const std::string after = changeCheckJson(ended, moment, asked, {2027, 2, 1}, 10 * 60);
  EXPECT_NE(
      after.find(R"("takeover":"Последняя половинка плана — 31 января 2027 в 22:04: новый )"
                 R"(темп начнётся с неё; суточная доза на момент этой половинки — 0.99 табл.")"),
      std::string::npos)
      << after;
  // "Продолжить" asks for that very half: it is said as the plan's end too.
  const ChangeAsked atLast = readChangeAsked("change=2027-01-31T22:04&cut=0.125&days=60", moment);
  const std::string last = changeCheckJson(ended, moment, atLast, {2027, 2, 1}, 10 * 60);
  EXPECT_NE(last.find(R"("takeover":"Последняя половинка плана — 31 января 2027 в 22:04)"),
            std::string::npos)
      << last;
  EXPECT_NE(after.find(R"("past":"Это время уже прошло: в плане появятся и половинки с 31 января )"
                       R"(2027, 22:04, до настоящего момента — по новому темпу.")"),
            std::string::npos)
      << after;
}

}  // namespace
}  // namespace taper
