// The schedule with the report written to /dev/null, timed per intake.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "report.h"
#include "schedule.h"

namespace {

// A year of 10 tablets a day from Monday 08:00, as in the long plan: 7,300 intakes.
const taper::TaperInputs kYear{10, 0, 8, 0, 0, 365};
// The same with a weekly reduction, so that every dose line differs.
const taper::TaperInputs kTaperingYear{10, 0, 8, 0, 0.1, 365};

std::size_t countIntakes(const taper::TaperInputs& inputs) {
  const char* const path = "taper-bench-count.txt";
  taper::Report report;
  std::string error;
  if (report.openReport(path, error) != taper::OpenStatus::kOpened) return 0;
  taper::runSchedule(inputs, report);
  report.closeReport(error);
  std::FILE* in = std::fopen(path, "rb");
  std::size_t count = 0;
  for (int c, previous = 0; in != nullptr && (c = std::fgetc(in)) != EOF; previous = c) {
    if (previous == '(' && c == 'V') ++count;
  }
  if (in != nullptr) std::fclose(in);
  std::remove(path);
  return count;
}

void schedule(benchmark::State& state, const taper::TaperInputs& inputs) {
  const std::size_t perRun = countIntakes(inputs);
  std::size_t intakes = 0;
  for (auto _ : state) {
    // The lines are formatted into the writer's buffer, whose full loads go to /dev/null:
    // growing a string to hold them all would time the allocator instead.
    taper::Report report;
    std::string error;
    if (report.openReport("/dev/null", error) != taper::OpenStatus::kOpened)
      state.SkipWithError(error.c_str());
    taper::runSchedule(inputs, report);
    report.closeReport(error);
    intakes += perRun;
  }
  state.counters["per_intake"] = benchmark::Counter(
      static_cast<double>(intakes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ConstantDose(benchmark::State& state) { schedule(state, kYear); }
void FallingDose(benchmark::State& state) { schedule(state, kTaperingYear); }

BENCHMARK(ConstantDose)->Unit(benchmark::kMicrosecond);
BENCHMARK(FallingDose)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
