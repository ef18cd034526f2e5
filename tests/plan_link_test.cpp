/*
 * Tests turning a plan's answers into the part of an address after # and back, and the form
 * decoding and encoding by themselves. Reading takes the fragment without its # and gives JSON,
 * which is searched for telling pieces, so the rest of it may change freely. Writing takes
 * form-encoded answers and gives a link that starts with #, compared whole, so order and escaping
 * count to the character. The tests share no state and can run in any order.
 */
#include "calendar/plan_link.h"

#include <gtest/gtest.h>

#include <string>

#include "text/form_data.h"

namespace taper {
namespace {

TEST(FormData, ReadAsBrowsersReadIt) {
  // The empty piece between the two & gives no pair, so seven pieces make six pairs. A comma is
  // read alike bare or as %2C.
  const auto pairs = readFormData("dose=1%2C5&&cut=0,25&x&days=3+1&bad=%zz%4&e=%E2%82%AC");
  // ASSERT rather than EXPECT: the lines below index up to 5, which must not happen on a shorter
  // list.
  ASSERT_EQ(pairs.size(), 6u);
  EXPECT_EQ(pairs[0].name, "dose");
  EXPECT_EQ(pairs[0].value, "1,5");
  EXPECT_EQ(pairs[1].value, "0,25");
  // A piece without = is kept as a name with an empty value.
  EXPECT_EQ(pairs[2].name, "x");
  EXPECT_EQ(pairs[2].value, "");
  EXPECT_EQ(pairs[3].value, "3 1");
  // Broken escapes stay as typed: zz is not hexadecimal, and %4 ends before its second digit.
  EXPECT_EQ(pairs[4].value, "%zz%4");
  EXPECT_EQ(pairs[5].value, "\xE2\x82\xAC");
  // The comma stays bare, but a blank becomes %20 rather than +. Each Cyrillic letter is two bytes
  // in UTF-8, hence two escapes. The characters &, =, # and % are escaped because they would
  // otherwise split or end the value.
  EXPECT_EQ(encodeFormValue("1,5 табл&=#%"), "1,5%20%D1%82%D0%B0%D0%B1%D0%BB%26%3D%23%25");
}

// What a link says, in a few words of its JSON.
struct LinkCase {
  const char* name;
  // A std::string, unlike its neighbours, because the overlong case is built at run time from
  // kLongestLink.
  std::string fragment;
  bool make;
  const char* says;  // a piece of the JSON that must be there
};

TEST(PlanLink, LinksSavedAtEveryReleaseOpenTheirPlans) {
  // The cases go from accepted links to refusals, then through the kinds of change. 2026-12-14 is
  // a Monday, so weekday=1 agrees with it and weekday=3 is refused. A change is cut with days or
  // weeks, or pct with every and floor; a half needs its taken. A missing part or a mixture is
  // refused. The last case spells out 16385 and 16384, so changing kLongestLink breaks it.
  const LinkCase cases[] = {
      {"weekday", "dose=2&weekday=1&hour=8&min=0&cut=0.25&days=3", true, R"("weekday":"1")"},
      {"a comma, percent-encoded", "dose=2,0&weekday=1&hour=8&min=0&cut=0%2C25&days=3", true,
       R"("cut":"0,25")"},
      {"dated", "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3", true,
       R"("start-date":"2026-12-14")"},
      {"dated, its weekday too", "dose=2&date=2026-12-14&weekday=1&hour=8&min=0&cut=0.25&days=3",
       true, R"("weekdayFromDate":false)"},
      {"a change of pace",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0.5&"
       "days1=3",
       true, R"("changes":[{"change":"2026-12-15T00:00","cut":"0.5","days":"3"}])"},
      {"missing answers", "dose=2&weekday=1&hour=8", false,
       "в ссылке не хватает ответов или в них ошибка"},
      {"an unknown key", "dose=2&weekday=1&hour=8&min=0&cut=0.25&days=3&x=1", false,
       "План не составлен: в ссылке неизвестная часть «x»; проверьте ссылку."},
      {"a repeated answer", "dose=2&weekday=1&hour=8&min=0&cut=0.25&days=3&dose=3", false,
       R"("dose":"В ссылке этот ответ указан дважды.")"},
      {"a repeated key of a change",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0.5&"
       "days1=3&cut1=1",
       false, "в ссылке «cut1» указано дважды"},
      {"not a date", "dose=2&date=2026-02-30&hour=8&min=0&cut=0.25&days=3", false,
       "В ссылке дата начала записана неверно: «2026-02-30»."},
      {"a date on another weekday", "dose=2&date=2026-12-14&weekday=3&hour=8&min=0&cut=0.25&days=3",
       false, R"("start-date":"День недели не совпадает с датой.")"},
      {"a line break", "dose=1%0A5&weekday=1&hour=8&min=0&cut=0.25&days=3", false,
       R"("dose":"В этом ответе в ссылке есть перевод строки.")"},
      {"a change without its days",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0.5",
       false, "в ссылке не хватает ответов"},
      // Changes for weeks and by a share of the dose: only the answers given handed on.
      {"a change for weeks",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0&"
       "weeks1=2",
       true, R"("changes":[{"change":"2026-12-15T00:00","cut":"0","weeks":"2"}])"},
      {"a cut by a share of the dose",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&pct1=7,5&"
       "every1=4&floor1=0.25",
       true, R"("changes":[{"change":"2026-12-15T00:00","pct":"7,5","every":"4","floor":"0.25"}])"},
      {"a half taken at another time",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&half1=2026-12-15T14:00&taken1=2026-"
       "12-15T14:40",
       true, R"("changes":[{"half":"2026-12-15T14:00","taken":"2026-12-15T14:40"}])"},
      {"a half without when it was taken",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&half1=2026-12-15T14:00", false,
       "в ссылке не хватает ответов"},
      {"a share without its floor",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&pct1=10&"
       "every1=4",
       false, "в ссылке не хватает ответов"},
      {"a change of two kinds at once",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0.5&"
       "days1=3&pct1=10&every1=4&floor1=0.25",
       false, "в ссылке не хватает ответов или в них ошибка"},
      {"days and weeks at once",
       "dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0.5&"
       "days1=3&weeks1=2",
       false, "в ссылке не хватает ответов или в них ошибка"},
      {"longer than any plan", std::string(kLongestLink + 1, '1'), false,
       "ссылка слишком длинная (знаков после #: 16\u00a0385, а в ссылке на план их не бывает "
       "больше 16\u00a0384)"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string read = readPlanLinkJson(c.fragment);
    // The search is for exact text, so the JSON must have no blank after the colon.
    EXPECT_NE(read.find(c.make ? R"("make":true)" : R"("make":false)"), std::string::npos) << read;
    EXPECT_NE(read.find(c.says), std::string::npos) << read;
  }
}

TEST(PlanLink, WrittenAsThePageAlwaysWroteIt) {
  // The answers as typed, blanks and a decimal comma included; the date in place of the weekday.
  EXPECT_EQ(writePlanLink("dose=+1%2C5+&weekday=1&hour=8&min=0&cut=0%2C25&days=36&date="),
            "#dose=1,5&weekday=1&hour=8&min=0&cut=0,25&days=36");
  // The empty weekday is dropped, and the date, though last in the form, moves up to second place.
  EXPECT_EQ(writePlanLink("dose=2&weekday=&hour=8&min=0&cut=0.25&days=3&date=2026-12-14&change1="
                          "2026-12-15T00%3A00&cut1=0%2C5&days1=3"),
            "#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1="
            "0,5&days1=3");
  // The second change arrives as floor, pct, every and leaves as pct, every, floor: the order is
  // fixed by the writer, not the form.
  EXPECT_EQ(writePlanLink("dose=2&weekday=&hour=8&min=0&cut=0.25&days=3&date=2026-12-14&change1="
                          "2026-12-15T00%3A00&cut1=0&weeks1=2&change2=2027-01-04T08%3A00&floor2=0"
                          "%2C25&pct2=+10+&every2=4"),
            "#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1="
            "0&weeks1=2&change2=2027-01-04T08:00&pct2=10&every2=4&floor2=0,25");
  // Changes and halves share one numbering, so half2 stays between change1 and change3 and keeps
  // its number.
  EXPECT_EQ(writePlanLink("dose=2&weekday=&hour=8&min=0&cut=0.25&days=3&date=2026-12-14&change1="
                          "2026-12-15T00%3A00&cut1=0&days1=2&half2=2026-12-16T14%3A00&taken2=2026-"
                          "12-16T14%3A40&change3=2026-12-17T00%3A00&cut3=0&days3=2"),
            "#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1="
            "0&days1=2&half2=2026-12-16T14:00&taken2=2026-12-16T14:40&change3=2026-12-17T00:00&"
            "cut3=0&days3=2");
  // Blanks are trimmed at the ends only; the one inside the answer stays, as %20. The dose is no
  // plain number, yet it is written as typed.
  EXPECT_EQ(writePlanLink("dose=1.5%20%D1%82%D0%B0%D0%B1&weekday=1&hour=8&min=0&cut=1&days=1"),
            "#dose=1.5%20%D1%82%D0%B0%D0%B1&weekday=1&hour=8&min=0&cut=1&days=1");
}

}  // namespace
}  // namespace taper
