// Arbitrary bytes as typed answers: the dialogue, then the plan they make, into memory.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "answer_reader.h"
#include "console.h"
#include "dialogue.h"
#include "report.h"
#include "schedule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* const sink = std::fopen("/dev/null", "wb");
  std::FILE* in = std::tmpfile();
  if (in == nullptr || sink == nullptr) __builtin_trap();
  std::fwrite(data, 1, size, in);
  std::rewind(in);

  taper::AnswerReader reader(in);
  taper::Console console(sink, taper::dialogueFormat(taper::Sink::kPipeOrFile));
  taper::TaperInputs inputs;
  if (taper::askTaperInputs(reader, console, inputs)) {
    // A long budget only repeats what a short one already covers, at length.
    inputs.dayBudget = std::min(inputs.dayBudget, 10);
    taper::Report report;
    report.writeRateBlock(inputs.weeklyReduction);
    if (taper::runSchedule(inputs, report) == taper::ScheduleEnd::kInvalidStart) __builtin_trap();
  }
  std::fclose(in);
  return 0;
}
