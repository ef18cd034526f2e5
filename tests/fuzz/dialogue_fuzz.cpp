// Arbitrary bytes as typed answers: the dialogue, then the plan they make, to /dev/null.
// The first eight bytes also go to the number writer as a double of any kind.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "arithmetic/number_format.h"
#include "console/ask_loop.h"
#include "console/console.h"
#include "console/input_stream.h"
#include "engine/answer_reader.h"
#include "engine/dialogue.h"
#include "engine/report.h"
#include "engine/schedule.h"

namespace {

// Every finite value has one point and exactly `decimals` digits after it.
template <int Decimals>
void checkNumber(double value) {
  char text[taper::kMaxNumberLength + 1];
  char* const end = taper::writeFixed<Decimals>(text, value);
  const auto length = end - text;
  if (length <= 0 || length > taper::kMaxNumberLength) __builtin_trap();
  const char* point = static_cast<const char*>(std::memchr(text, '.', length));
  if (point == nullptr || end - point - 1 != Decimals) __builtin_trap();
  for (const char* p = text + (text[0] == '-'); p < end; ++p) {
    if (p != point && (*p < '0' || *p > '9')) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= sizeof(double)) {
    double value;
    std::memcpy(&value, data, sizeof value);
    if (value - value == 0) {  // finite: the dialogue takes no other
      checkNumber<1>(value);
      checkNumber<6>(value);
    }
  }

  static std::FILE* const sink = std::fopen("/dev/null", "wb");
  std::FILE* in = std::tmpfile();
  if (in == nullptr || sink == nullptr) __builtin_trap();
  std::fwrite(data, 1, size, in);
  std::rewind(in);

  taper::InputStream input(in);
  taper::AnswerReader reader(input);
  taper::Console console(sink, taper::dialogueFormat(taper::platform::OutputKind::kPipeOrFile));
  taper::TaperInputs inputs;
  if (taper::askTaperInputs(reader, console, inputs)) {
    // A long budget only repeats what a short one already covers, at length.
    inputs.dayBudget = std::min(inputs.dayBudget, 10);
    // The lines are made and dropped: what is fuzzed is the making.
    struct Discard final : taper::ByteSink {
      bool take(const char*, std::size_t) override { return true; }
    } sink;
    taper::Report report(sink);
    // What the schedule expects of the dialogue's answers.
    const long long start = static_cast<long long>(inputs.startHour) * 60 + inputs.startMinute;
    if (!taper::isWeekday(inputs.startWeekday) || start < 0 || start > taper::kLastClockMinute ||
        !(inputs.startDose <= taper::kMaxDailyDose) || !std::isfinite(inputs.weeklyReduction)) {
      __builtin_trap();
    }
    taper::runSchedule(inputs, report);
    report.flush();
  }
  std::fclose(in);
  return 0;
}
