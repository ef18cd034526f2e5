#!/usr/bin/env bash
# Times the whole program on two long plans, a constant and a falling dose, each against
# cp copying the finished report (the same bytes written by the simplest program) and
# against that copy flushed to the disk, as the program flushes its plan before it puts it
# in place, interleaved, and reports the medians, their ratios, the throughput, and the peak
# resident memory of the long plan and of a 1-day plan.
# Usage: bench/long-plan.sh [RUNS]   (default 21)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-21}
build=$root/build-release

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target taper taper_answers >/dev/null
program=$build/taper
answers_tool=$build/tests/taper_answers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

source "$root/bench/timing.sh"

# Peak resident memory in KB, the median of nine runs: a single reading varies by up to
# a tenth with where the loader happens to place things.
peak_kb() {
  local readings=()
  for _ in 1 2 3 4 5 6 7 8 9; do
    readings+=("$(/usr/bin/time -f %M "$program" <"$1" 2>&1 >/dev/null | tail -1)")
  done
  median "${readings[@]}"
}

# measure NAME ANSWERS: the long plan with these answers, and its 1-day version.
measure() {
  local name=$1 answers=$2
  plan_inputs "$answers" "$program"
  # Both sides overwrite a report of the same size, as a rerun does.
  cp reference.txt copy.txt
  run_program() { "$program" <long.in >/dev/null; }
  run_cp() { cp reference.txt copy.txt; }
  run_flushed() { dd if=reference.txt of=copy.txt bs=64K conv=fsync status=none; }

  # One run of each on its own, then the interleaved runs whose medians are the figures.
  local single_program single_cp program_ns=() cp_ns=() flushed_ns=()
  single_program=$(elapsed_ns run_program)
  single_cp=$(elapsed_ns run_cp)
  for ((i = 0; i < runs; i++)); do
    program_ns+=("$(elapsed_ns run_program)")
    cmp -s table.txt reference.txt || { echo "the report changed between runs"; exit 1; }
    cp_ns+=("$(elapsed_ns run_cp)")
    flushed_ns+=("$(elapsed_ns run_flushed)")
  done
  local program_median cp_median flushed_median bytes halves long_kb short_kb
  program_median=$(median "${program_ns[@]}")
  cp_median=$(median "${cp_ns[@]}")
  flushed_median=$(median "${flushed_ns[@]}")
  bytes=$(stat -c %s reference.txt)
  halves=$(grep -c 'V ' reference.txt)
  long_kb=$(peak_kb long.in)
  short_kb=$(peak_kb short.in)

  awk -v name="$name" -v answers="$answers" -v p="$program_median" -v c="$cp_median" -v f="$flushed_median" \
      -v b="$bytes" -v n="$halves" -v runs="$runs" -v lk="$long_kb" -v sk="$short_kb" \
      -v sp="$single_program" -v sc="$single_cp" 'BEGIN {
    printf "%s (%s): %d halves, %.1f MB of report\n", name, answers, n, b / 1e6
    printf "one run:            taper %.2f ms, cp report %.2f ms, ratio %.2f\n", sp / 1e6, sc / 1e6, sp / sc
    printf "%d interleaved runs each:\n", runs
    printf "taper (median):     %8.2f ms  %7.0f MB/s  %6.1f ns per half\n", p / 1e6, b / (p / 1e9) / 1e6, p / n
    printf "cp report (median): %8.2f ms  %7.0f MB/s\n", c / 1e6, b / (c / 1e9) / 1e6
    printf "flushed copy (median): %5.2f ms  %7.0f MB/s\n", f / 1e6, b / (f / 1e9) / 1e6
    printf "ratio taper / cp:   %8.2f\n", p / c
    printf "ratio taper / flushed copy: %.2f\n", p / f
    printf "peak resident memory: long plan %d KB, 1-day plan %d KB (%+.1f%%)\n\n", lk, sk, (lk - sk) * 100.0 / sk
  }'
}

# 10 tablets a day from Monday 08:00 for 36,500 days: with no reduction about 730,000
# halves; falling by 0.001 tablet a week, about 560,000.
measure "constant dose" 'dose=10 cut=0 days=36500'
measure "falling dose" 'dose=10 cut=0.001 days=36500'
