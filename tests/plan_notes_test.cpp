/*
 * Checks the texts attached to a finished plan: the long warnings, the closing line and the
 * one-line short warning. Each row of one table pairs a plan's inputs with a summary written out
 * by hand, so no schedule runs here and the texts are tested apart from the arithmetic behind a
 * plan. The loop at the end hands the same inputs and summary to the three functions under test
 * and compares whole texts, so a changed word, a changed order or an extra warning fails the row.
 */
#include "engine/plan_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace taper {
namespace {

// Every note on a finished plan, by what the plan was asked for and how it went: one table
// of the texts a person reads.
TEST(PlanNotes, WhatThePersonIsTold) {
  // Rows fill this struct, and the inputs and summary inside it, by position. A field added or
  // moved in the middle of any of them shifts the values after it, so the table has to change
  // along with it.
  struct Case {
    TaperInputs inputs;
    // The counts need not be what a run would give: the rows for 360 and 720 tablets a day both
    // say 20 halves in one day. What matters is how the texts follow from them.
    PlanSummary plan;
    // Compared as a whole list, so order counts. With 15 tablets and a reduction of 25, the
    // warning about frequent halves comes before the one about the reduction.
    std::vector<std::string> warnings;
    std::string closing;  // after "План записан в table.txt (половинок: N, дней с приёмом: M); "
    // nullptr where nothing needs a short warning. Where several apply, one text is expected: the
    // row for 700 tablets is cut short, grows and has frequent halves, yet only the cut is named.
    const char* shortWarning;
  };
  // Shared by the frequent halves and the too large reduction, since either may come from a
  // mistyped number. A plan with both still gets it once.
  constexpr auto kTypo = "taper: внимание: проверьте начальную дозу и снижение за неделю\n";
  // A std::string, so that the rows can join literals to it with +. It carries the full stop and
  // therefore has to come last in a closing text.
  const std::string kNoNight = "; ночью, с 23:00 до 07:00, половинок нет.";
  // The clauses open with a semicolon and have no full stop, so they can be chained: how the plan
  // ended, then growth, frequent halves, the too large reduction, and the night.
  const std::string kOftenClause = "; внимание: половинки идут чаще раза в час";
  const std::string kAllInAWeekClause =
      "; внимание: снижение за неделю не меньше начальной суточной дозы";
  // The numbers come in as text because their printed form is under test too: 25 has to appear as
  // "25", with no trailing zeros.
  const auto allInAWeek = [](const char* reduction, const char* dose) {
    return std::string("внимание: снижение за неделю (") + reduction +
           " табл.) не меньше начальной суточной дозы (" + dose +
           " табл.), и доза дойдёт до нуля в первую же неделю; снижение — это на сколько таблеток "
           "суточная доза уменьшается за неделю, например 0.25";
  };
  // The caller passes the whole phrase for the interval, as its Russian endings change with the
  // number. The interval is 1440 minutes over twice the dose: 15 tablets give 1440 / 30 = 48
  // minutes, while 13 give 1440 / 26, about 55.4, which is told as 55–56.
  const auto often = [](const char* dose, const char* how) {
    return std::string("внимание: при начальной дозе ") + dose +
           " табл. в сутки половинки идут чаще раза в час — " + how;
  };
  // Neighbouring rows hold the limits: 12 tablets, exactly an hour apart, bring no warning and 13
  // do; a reduction of 1.99 from 2 tablets brings none and 2 does. The summary's last number is
  // the count of night halves, and rows with halves that leave it out expect kNoNight. Rows
  // without a single half expect only the reason, with no clause about the night, growth or the
  // reduction.
  const Case cases[] = {
      {{2, 0, 8, 0, 0.25, 3},
       {ScheduleEnd::kDaysUsedUp, 11, 3, 3, 4},
       {},
       "рассчитаны все заданные дни (3); ночью, с 23:00 до 07:00, — 4 половинки из 11.",
       nullptr},
      {{2, 0, 8, 0, 0.25, -5},  // a day count of 0 or less plans one day
       {ScheduleEnd::kDaysUsedUp, 3, 1, 1, 1},
       {},
       "рассчитаны все заданные дни (1); ночью, с 23:00 до 07:00, — 1 половинка из 3.",
       nullptr},
      {{2, 0, 8, 0, 1.99, 14},  // a reduction just below the dose is no typo
       {ScheduleEnd::kDoseUsedUp, 16, 7, 7, 5},
       {},
       "доза дошла до нуля, последняя половинка — на 7-й день; ночью, с 23:00 до 07:00, — 5 "
       "половинок из 16.",
       nullptr},
      {{2, 0, 8, 0, 2, 14},
       {ScheduleEnd::kDoseUsedUp, 16, 7, 7},
       {allInAWeek("2", "2")},
       "доза дошла до нуля, последняя половинка — на 7-й день" + kAllInAWeekClause + kNoNight,
       kTypo},
      {{2, 0, 8, 0, 25, 3},  // a quarter typed as 25
       {ScheduleEnd::kDoseUsedUp, 2, 2, 2},
       {allInAWeek("25", "2")},
       "доза дошла до нуля, последняя половинка — на 2-й день" + kAllInAWeekClause + kNoNight,
       kTypo},
      {{12, 0, 8, 0, 0.25, 1},  // an hour apart: no typo
       {ScheduleEnd::kDaysUsedUp, 16, 1, 1},
       {},
       "рассчитаны все заданные дни (1)" + kNoNight,
       nullptr},
      {{15, 0, 8, 0, 0.25, 1},  // 1.5 typed as 15
       {ScheduleEnd::kDaysUsedUp, 20, 1, 1},
       {often("15", "каждые 48 минут")},
       "рассчитаны все заданные дни (1)" + kOftenClause + kNoNight,
       kTypo},
      {{13, 0, 8, 0, 0.25, 1},
       {ScheduleEnd::kDaysUsedUp, 20, 1, 1},
       {often("13", "каждые 55–56 минут")},
       "рассчитаны все заданные дни (1)" + kOftenClause + kNoNight,
       kTypo},
      {{360, 0, 8, 0, 0, 1},
       {ScheduleEnd::kDaysUsedUp, 20, 1, 1},
       {often("360", "каждые 2 минуты")},
       "рассчитаны все заданные дни (1)" + kOftenClause + kNoNight,
       kTypo},
      {{720, 0, 8, 0, 0, 1},
       {ScheduleEnd::kDaysUsedUp, 20, 1, 1},
       {often("720", "каждую минуту")},
       "рассчитаны все заданные дни (1)" + kOftenClause + kNoNight,
       kTypo},
      {{15, 0, 8, 0, 25, 3},  // both, each once
       {ScheduleEnd::kDoseUsedUp, 7, 1, 1},
       {often("15", "каждые 48 минут"), allInAWeek("25", "15")},
       "доза дошла до нуля, последняя половинка — на 1-й день" + kOftenClause + kAllInAWeekClause +
           kNoNight,
       kTypo},
      {{1, 0, 8, 0, -0.5, 2},
       {ScheduleEnd::kDaysUsedUp, 4, 2, 2},
       {"внимание: снижение за неделю отрицательное (-0.5 табл.): суточная "
        "доза не уменьшается, а каждую неделю растёт на 0.5 таблетки"},
       "рассчитаны все заданные дни (2); внимание: суточная доза каждую неделю растёт на 0.5 "
       "таблетки" +
           kNoNight,
       "taper: внимание: доза в плане растёт\n"},
      {{700, 0, 0, 0, -100000, 30},
       {ScheduleEnd::kDoseLimit, 2, 1, 1, 2},
       {often("700", "каждые 1–2 минуты"),
        "внимание: снижение за неделю отрицательное (-100000 табл.): суточн"
        "ая доза не уменьшается, а каждую неделю растёт на 100000 таблеток",
        "план обрезан: суточная доза превысила бы 720 таблеток"},
       "план обрезан: суточная доза превысила бы 720 таблеток; внимание: суточная доза каждую "
       "неделю растёт на 100000 таблеток" +
           kOftenClause +
           "; ночью, с 23:00 до 07:00, — 2 "
           "половинки из 2.",
       "taper: план обрезан\n"},
      {{0.000001, 0, 0, 0, 0, 5},
       {ScheduleEnd::kClockLimit, 3, 3, 2737, 3},
       {"план обрезан: следующий приём пришёлся бы больше чем через 4000 лет после начала"},
       "план обрезан: следующий приём пришёлся бы больше чем через 4000 лет после начала; "
       "ночью, с 23:00 до 07:00, — 3 половинки из 3.",
       "taper: план обрезан\n"},
      {{0.5, 0, 8, 0, -1, 1},  // the tablets agree with a whole number
       {ScheduleEnd::kDaysUsedUp, 1, 1, 1},
       {"внимание: снижение за неделю отрицательное (-1 табл.): суточная доза не уменьшается, а "
        "каждую неделю растёт на 1 таблетку"},
       "рассчитаны все заданные дни (1); внимание: суточная доза каждую неделю растёт на 1 "
       "таблетку" +
           kNoNight,
       "taper: внимание: доза в плане растёт\n"},
      {{0.5, 0, 8, 0, -12, 1},
       {ScheduleEnd::kDaysUsedUp, 12, 1, 1, 11},
       {"внимание: снижение за неделю отрицательное (-12 табл.): суточная доза не уменьшается, а "
        "каждую неделю растёт на 12 таблеток"},
       "рассчитаны все заданные дни (1); внимание: суточная доза каждую неделю растёт на 12 "
       "таблеток; ночью, с 23:00 до 07:00, — 11 половинок из 12.",
       "taper: внимание: доза в плане растёт\n"},
      {{-0.0, 0, 8, 0, 0.5, 3},  // a zero typed with a minus is zero all the same
       {ScheduleEnd::kDoseUsedUp, 0, 0, 0},
       {"в плане нет ни одной половинки: начальная доза равна нулю"},
       "в плане нет ни одной половинки: начальная доза равна нулю.",
       "taper: в плане нет ни одной половинки\n"},
      {{-3, 0, 8, 0, -0.5, 3},  // nothing grows in a plan without a half
       {ScheduleEnd::kDoseUsedUp, 0, 0, 0},
       {"в плане нет ни одной половинки: начальная доза отрицательная (-3 табл.)"},
       "в плане нет ни одной половинки: начальная доза отрицательная (-3 табл.).",
       "taper: в плане нет ни одной половинки\n"},
      {{0, 0, 8, 0, 0.5, 3},  // no dose: no reduction takes it all
       {ScheduleEnd::kDoseUsedUp, 0, 0, 0},
       {"в плане нет ни одной половинки: начальная доза равна нулю"},
       "в плане нет ни одной половинки: начальная доза равна нулю.",
       "taper: в плане нет ни одной половинки\n"},
      {{1, 6, 25, 0, 0.5, 1},
       {ScheduleEnd::kDaysUsedUp, 0, 0, 0},
       {"в плане нет ни одной половинки: заданное число дней закончилось раньше первого приёма"},
       "в плане нет ни одной половинки: заданное число дней закончилось раньше первого приёма.",
       "taper: в плане нет ни одной половинки\n"},
  };
  for (const Case& c : cases) {
    // Labels a failure with the row's closing text. The rows for 13, 15, 360 and 720 tablets share
    // that text, so there the warnings tell which one failed.
    SCOPED_TRACE(c.closing);
    std::vector<std::string> warnings;
    // The warnings are char8_t strings, which do not compare with std::string, so each is
    // converted before the lists are matched.
    for (const std::u8string& line : planWarnings(c.inputs, c.plan))
      warnings.push_back(testing::plain(line));
    EXPECT_EQ(warnings, c.warnings);
    // The opening counts are built from the row's own summary, so a row spells out only what
    // follows them: 11 halves on 3 days give "половинок: 11, дней с приёмом: 3".
    EXPECT_EQ(testing::plain(closingLine(u8"table.txt", c.inputs, c.plan)),
              "План записан в table.txt (половинок: " + std::to_string(c.plan.halves) +
                  ", дней с приёмом: " + std::to_string(c.plan.daysWithAHalf) + "); " + c.closing);
    const char* const shortWarning = shortPlanWarning(c.inputs, c.plan);
    // Both sides turn nullptr into an empty text first, because a std::string must not be built
    // from or compared with a null pointer. With a std::string on one side, the texts are compared
    // and not the addresses.
    EXPECT_EQ(shortWarning == nullptr ? "" : shortWarning,
              std::string(c.shortWarning == nullptr ? "" : c.shortWarning));
  }
}

}  // namespace
}  // namespace taper
