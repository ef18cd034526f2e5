#include "engine/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/report_half.h"
#include "test_util.h"

namespace taper {
namespace {

using testing::lines;
using testing::reportBytes;
constexpr auto kCp = CodePage::kCp1251;
constexpr std::u8string_view kSeparator =
    u8"------------------------------------------------------";

// A half's line built by hand from its parts, none of them by the report's own writers.
std::string halfLine(unsigned minuteOfDay, std::string_view doseText) {
  char time[16];
  std::snprintf(time, sizeof time, "%02u : %02u", minuteOfDay / 60, minuteOfDay % 60);
  const std::string line = std::string(time) + "  (V доза = " + std::string(doseText) + ")";
  return lines(kCp, {std::u8string(line.begin(), line.end())});
}

struct TimeCase {
  unsigned minuteOfDay;
  std::u8string_view expected;
};

TEST(ReportHalf, TimesAndDose) {
  const TimeCase cases[] = {
      {8 * 60 + 5, u8"08 : 05  (V доза = 2.000000)"},
      {20 * 60 + 2, u8"20 : 02  (V доза = 2.000000)"},
      {0, u8"00 : 00  (V доза = 2.000000)"},
      {9 * 60 + 59, u8"09 : 59  (V доза = 2.000000)"},
      {23 * 60 + 10, u8"23 : 10  (V доза = 2.000000)"},
      {23 * 60 + 59, u8"23 : 59  (V доза = 2.000000)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reportBytes([&](Report& r) { r.writeHalf(c.minuteOfDay, 2.0); }),
              lines(kCp, {c.expected}))
        << c.minuteOfDay;
  }
}

TEST(ReportHalf, DoseBytesByHand) {
  // "доза" in code page 1251, then CR LF.
  EXPECT_EQ(reportBytes([](Report& r) { r.writeHalf(22 * 60 + 57, 0.927249); }),
            "22 : 57  (V \xE4\xEE\xE7\xE0 = 0.927249)\r\n");
}

TEST(ReportHalf, EachLineShowsItsOwnDose) {
  // Repeated doses are formatted once; a change of any bit must still show the dose of
  // that line, whatever its length.
  const struct {
    double dose;
    std::string_view text;
  } doses[] = {
      {2.0, "2.000000"},       {2.0, "2.000000"},       {0.927249, "0.927249"},
      {2.0, "2.000000"},       {720.0, "720.000000"},   {720.0, "720.000000"},
      {1e-300, "0.000000"},    {1e-300, "0.000000"},    {600.5, "600.500000"},
      {2.0, "2.000000"},       {2.0, "2.000000"},       {std::nextafter(2.0, 3.0), "2.000000"},
      {1.9999995, "1.999999"}, {1.9999995, "1.999999"}, {2.0, "2.000000"}};
  std::string expected;
  unsigned minute = 8 * 60;
  for (const auto& d : doses) {
    expected += halfLine(minute, d.text);
    minute += 7;
  }
  EXPECT_EQ(reportBytes([&](Report& r) {
              unsigned m = 8 * 60;
              for (const auto& d : doses) {
                r.writeHalf(m, d.dose);
                m += 7;
              }
            }),
            expected);
}

TEST(ReportRateBlock, SeparatorRateSeparator) {
  EXPECT_EQ(reportBytes([](Report& r) { r.writeRateBlock(0.5); }),
            lines(kCp, {kSeparator, u8"Темп снижения, на 0.500000 табл в неделю", kSeparator}));
}

TEST(ReportDayClose, EveryWeekdayInTheAccusative) {
  const std::u8string_view names[] = {u8"понедельник", u8"вторник", u8"среду",      u8"четверг",
                                      u8"пятницу",     u8"субботу", u8"воскресенье"};
  for (Weekday day = 0; day < kDaysPerWeek; ++day) {
    const std::u8string line = u8"^ На " + std::u8string(names[day]) + u8" ^ надо 4 половинок";
    EXPECT_EQ(reportBytes([&](Report& r) { r.writeDayClose(day, 4); }),
              lines(kCp, {line, kSeparator}))
        << day;
  }
}

TEST(ReportWeekClose, HalvesAndTablets) {
  EXPECT_EQ(reportBytes([](Report& r) {
              r.writeWeekClose(7);
              r.writeWeekClose(4);
            }),
            lines(kCp, {u8"^ На эту ^ неделю надо 7 половинок(3.5 таблеток)", kSeparator,
                        u8"^ На эту ^ неделю надо 4 половинок(2.0 таблеток)", kSeparator}));
}

// Enough lines to pass through the buffer several times, handed to the sink whole.
TEST(ReportChunks, ManyLinesThroughTheBuffer) {
  std::string expected;
  const std::string written = reportBytes([&](Report& r) {
    for (unsigned i = 0; i < 5000; ++i) {
      r.writeHalf(i % 1440, (i + 1) / 1000.0);
      char dose[32];  // thousandths, as six decimals
      std::snprintf(dose, sizeof dose, "%u.%03u000", (i + 1) / 1000, (i + 1) % 1000);
      expected += halfLine(i % 1440, dose);
    }
  });
  EXPECT_TRUE(written == expected);
}

TEST(ReportChunks, RepeatedDoseThroughManyWrites) {
  // A repeated dose's text is copied into the buffer whatever lies there: lines of 31
  // bytes, then of 30 with one dose for three writes: over the 30 starts, every place of a
  // line against the end of a write.
  for (int start = 0; start < 30; ++start) {
    std::string expected;
    const std::string written = reportBytes([&](Report& r) {
      for (int i = 0; i < start + 6600; ++i) {
        const double dose = i < start ? 10.0 : 2.0;  // two digits before the point: one byte more
        const auto minute = static_cast<unsigned>(i % 1440);
        r.writeHalf(minute, dose);
        expected += halfLine(minute, i < start ? "10.000000" : "2.000000");
      }
    });
    // Where they part, rather than a megabyte of both.
    const auto at = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    ASSERT_TRUE(written == expected)
        << start << " lines of 31 bytes; from byte " << (at.first - written.begin()) << ": "
        << written.substr(at.first - written.begin(), 40);
  }
}

// Each line's worst case started at every place from well before the end of the first
// 64 KiB write to its last byte: the buffer's room past that end must hold the line and all
// the writers store beyond it (AddressSanitizer sees a byte too far), and the line must come
// out whole across the two writes.
TEST(ReportChunks, WorstLinesAtTheEdgeOfAWrite) {
  constexpr std::size_t kWrite = std::size_t{1} << 16;
  struct Worst {
    const char* name;
    std::function<void(Report&)> write;
  };
  const Worst worst[] = {
      {"rate of -DBL_MAX", [](Report& r) { r.writeRateBlock(-DBL_MAX); }},
      {"rate of DBL_MAX", [](Report& r) { r.writeRateBlock(DBL_MAX); }},
      {"rate of the smallest", [](Report& r) { r.writeRateBlock(-DBL_TRUE_MIN); }},
      {"day of INT_MIN", [](Report& r) { r.writeDayClose(Weekday{6}, INT_MIN); }},
      {"day of INT_MAX", [](Report& r) { r.writeDayClose(Weekday{2}, INT_MAX); }},
      {"week of INT_MIN", [](Report& r) { r.writeWeekClose(INT_MIN); }},
      {"week of INT_MAX", [](Report& r) { r.writeWeekClose(INT_MAX); }},
      {"largest dose", [](Report& r) { r.writeHalf(1439, kMaxDailyDose); }},
  };
  // Lines of two lengths, one byte apart, reach any place.
  const std::string shortLine = reportBytes([](Report& r) { r.writeHalf(0, 2.0); });
  const std::string longLine = reportBytes([](Report& r) { r.writeHalf(0, 10.0); });
  ASSERT_EQ(longLine.size(), shortLine.size() + 1);
  for (const Worst& line : worst) {
    const std::string alone = reportBytes(line.write);
    ASSERT_GT(alone.size(), 2u) << line.name;
    for (std::size_t at = kWrite - 512; at < kWrite; ++at) {
      const std::size_t lines = at / shortLine.size();
      const std::size_t longer = at - lines * shortLine.size();
      std::string expected;
      const std::string written = reportBytes([&](Report& r) {
        for (std::size_t i = 0; i < lines; ++i) {
          r.writeHalf(0, i < longer ? 10.0 : 2.0);
          expected += i < longer ? longLine : shortLine;
        }
        line.write(r);
        r.writeHalf(0, 2.0);  // and the next line after it
      });
      ASSERT_EQ(expected.size(), at);
      expected += alone + shortLine;
      ASSERT_TRUE(written == expected)
          << line.name << " from byte " << at << ": "
          << written.substr(at, std::min<std::size_t>(written.size() - at, 80));
    }
  }
}

// A sink that refuses bytes stops the report: nothing more is handed to it.
TEST(ReportChunks, RefusedBytesAreSticky) {
  testing::RefusingSink sink;
  Report report(sink);
  for (unsigned i = 0; i < 5000; ++i) report.writeHalf(i % 1440, 2.0);
  EXPECT_TRUE(report.failed());
  EXPECT_FALSE(report.flush());
  EXPECT_EQ(sink.calls, 1);
}

// The page's memory: blocks filled to the brim, split where a write crosses one, and a
// limit that refuses a write whole.
TEST(MemorySink, BlocksAndLimit) {
  constexpr std::size_t kBlock = MemorySink::kBlockSize;
  MemorySink sink(2 * kBlock + 10);
  const std::string first(kBlock - 3, 'a'), second(kBlock + 5, 'b');
  ASSERT_TRUE(sink.take(first.data(), first.size()));
  ASSERT_TRUE(sink.take(second.data(), second.size()));
  ASSERT_EQ(sink.blocks().size(), 3u);
  EXPECT_EQ(sink.blocks()[0].size(), kBlock);
  EXPECT_EQ(sink.blocks()[1].size(), kBlock);
  EXPECT_EQ(sink.blocks()[2], "bb");
  EXPECT_EQ(testing::joined(sink), first + second);
  EXPECT_FALSE(sink.take("0123456789", 9));  // 9 more would pass the limit by 1
  EXPECT_EQ(sink.size(), 2 * kBlock + 2);
  EXPECT_TRUE(sink.take("01234567", 8));
  EXPECT_EQ(sink.size(), 2 * kBlock + 10);
  sink.clear();
  EXPECT_EQ(sink.size(), 0u);
  EXPECT_TRUE(sink.blocks().empty());
}

}  // namespace
}  // namespace taper
