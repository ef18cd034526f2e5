#include "plan_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace taper {
namespace {

// Every note on a finished plan, by what the plan was asked for and how it went: one table
// of the texts a person reads.
TEST(PlanNotes, WhatThePersonIsTold) {
  struct Case {
    TaperInputs inputs;
    PlanSummary plan;
    std::vector<std::string> warnings;
    std::string closing;  // after "План записан в table.txt (половинок: N, дней с приёмом: M); "
    const char* shortWarning;
  };
  const Case cases[] = {
      {{2, 0, 8, 0, 0.25, 3},
       {ScheduleEnd::kDaysUsedUp, 11, 3, 3},
       {},
       "рассчитаны все заданные дни (3).",
       nullptr},
      {{2, 0, 8, 0, 0.25, -5},  // a day count of 0 or less plans one day
       {ScheduleEnd::kDaysUsedUp, 3, 1, 1},
       {},
       "рассчитаны все заданные дни (1).",
       nullptr},
      {{2, 0, 8, 0, 2, 14},
       {ScheduleEnd::kDoseUsedUp, 16, 7, 7},
       {},
       "доза дошла до нуля, последняя половинка — на 7-й день.",
       nullptr},
      {{1, 0, 8, 0, -0.5, 2},
       {ScheduleEnd::kDaysUsedUp, 4, 2, 2},
       {"внимание: снижение за неделю отрицательное (-0.5): суточная "
        "доза не уменьшается, а каждую неделю растёт на 0.5 таблетки"},
       "рассчитаны все заданные дни (2); внимание: суточная доза каждую неделю растёт на 0.5 "
       "таблетки.",
       "taper: внимание: доза в плане растёт\n"},
      {{700, 0, 0, 0, -100000, 30},
       {ScheduleEnd::kDoseLimit, 2, 1, 1},
       {"внимание: снижение за неделю отрицательное (-100000): суточн"
        "ая доза не уменьшается, а каждую неделю растёт на 100000 таблеток",
        "план обрезан: суточная доза превысила бы 720 таблеток"},
       "план обрезан: суточная доза превысила бы 720 таблеток; внимание: суточная доза каждую "
       "неделю растёт на 100000 таблеток.",
       "taper: план обрезан\n"},
      {{0.000001, 0, 0, 0, 0, 5},
       {ScheduleEnd::kClockLimit, 3, 3, 2737},
       {"план обрезан: следующий приём пришёлся бы больше чем через 4000 лет после начала"},
       "план обрезан: следующий приём пришёлся бы больше чем через 4000 лет после начала.",
       "taper: план обрезан\n"},
      {{0.5, 0, 8, 0, -1, 1},  // the tablets agree with a whole number
       {ScheduleEnd::kDaysUsedUp, 1, 1, 1},
       {"внимание: снижение за неделю отрицательное (-1): суточная доза не уменьшается, а "
        "каждую неделю растёт на 1 таблетку"},
       "рассчитаны все заданные дни (1); внимание: суточная доза каждую неделю растёт на 1 "
       "таблетку.",
       "taper: внимание: доза в плане растёт\n"},
      {{0.5, 0, 8, 0, -12, 1},
       {ScheduleEnd::kDaysUsedUp, 1, 1, 1},
       {"внимание: снижение за неделю отрицательное (-12): суточная доза не уменьшается, а "
        "каждую неделю растёт на 12 таблеток"},
       "рассчитаны все заданные дни (1); внимание: суточная доза каждую неделю растёт на 12 "
       "таблеток.",
       "taper: внимание: доза в плане растёт\n"},
      {{-0.0, 0, 8, 0, 0.5, 3},  // a zero typed with a minus is zero all the same
       {ScheduleEnd::kDoseUsedUp, 0, 0, 0},
       {"в плане нет ни одной половинки: начальная доза равна нулю"},
       "в плане нет ни одной половинки: начальная доза равна нулю.",
       "taper: в плане нет ни одной половинки\n"},
      {{-3, 0, 8, 0, -0.5, 3},  // nothing grows in a plan without a half
       {ScheduleEnd::kDoseUsedUp, 0, 0, 0},
       {"в плане нет ни одной половинки: начальная доза отрицательная (-3)"},
       "в плане нет ни одной половинки: начальная доза отрицательная (-3).",
       "taper: в плане нет ни одной половинки\n"},
      {{1, 6, 25, 0, 0.5, 1},
       {ScheduleEnd::kDaysUsedUp, 0, 0, 0},
       {"в плане нет ни одной половинки: заданное число дней закончилось раньше первого приёма"},
       "в плане нет ни одной половинки: заданное число дней закончилось раньше первого приёма.",
       "taper: в плане нет ни одной половинки\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing);
    std::vector<std::string> warnings;
    for (const std::u8string& line : planWarnings(c.inputs, c.plan))
      warnings.push_back(testing::plain(line));
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(testing::plain(closingLine(u8"table.txt", c.inputs, c.plan)),
              "План записан в table.txt (половинок: " + std::to_string(c.plan.halves) +
                  ", дней с приёмом: " + std::to_string(c.plan.daysWithAHalf) + "); " + c.closing);
    const char* const shortWarning = shortPlanWarning(c.inputs, c.plan);
    EXPECT_EQ(shortWarning == nullptr ? "" : shortWarning,
              std::string(c.shortWarning == nullptr ? "" : c.shortWarning));
  }
}

}  // namespace
}  // namespace taper
