// The schedule with the report's lines made and dropped, timed per half.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/report.h"
#include "engine/schedule.h"

namespace {

// A year of 10 tablets a day from Monday 08:00, as in the long plan: 7,300 halves.
const taper::TaperInputs kYear{10, 0, 8, 0, 0, 365};
// The same with a weekly reduction, so that every dose line differs.
const taper::TaperInputs kTaperingYear{10, 0, 8, 0, 0.1, 365};

// Takes the report's chunks and drops them: what is timed is making the lines.
struct Discard final : taper::ByteSink {
  bool take(const char*, std::size_t) override { return true; }
};

void schedule(benchmark::State& state, const taper::TaperInputs& inputs) {
  std::int64_t halves = 0;
  for (auto _ : state) {
    Discard sink;
    taper::Report report(sink);
    halves += taper::runSchedule(inputs, report).halves;
    report.flush();
  }
  state.counters["per_half"] = benchmark::Counter(
      static_cast<double>(halves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ConstantDose(benchmark::State& state) { schedule(state, kYear); }
void FallingDose(benchmark::State& state) { schedule(state, kTaperingYear); }

BENCHMARK(ConstantDose)->Unit(benchmark::kMicrosecond);
BENCHMARK(FallingDose)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
