#!/usr/bin/env bash
# Times the engine built for WebAssembly, run under node, against the native build on the
# two long plans of long-plan.sh, interleaved, and reports the medians and their ratio:
# whole runs (node's start and the module's compilation included), and the plan alone (a
# long run less a 1-day run, which is almost all start), which is what a page that has
# loaded the engine once pays for each plan. Then the page's own engine (taper.html's), timed
# inside node around the plan alone: the first plan of a fresh worker, and the next.
# Usage: bench/wasm-vs-native.sh [RUNS]   (default 11)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-11}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build-release" -j"$jobs" --target taper taper_answers >/dev/null
cmake -S "$root" -B "$root/build-wasm-release" --toolchain "$root/cmake/wasm32-wasi.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build-wasm-release" -j"$jobs" --target taper taper_page_engine >/dev/null
native=$root/build-release/taper
answers_tool=$root/build-release/tests/taper_answers
wasm=(node --no-warnings "$root/cmake/wasi-run.mjs" "$root/build-wasm-release/taper.wasm")
page_engine=(node "$root/bench/page-engine.mjs" "$root/build-wasm-release/taper_page_engine.wasm")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

source "$root/bench/timing.sh"

measure() {
  local name=$1 answers=$2
  plan_inputs "$answers" "$native"
  run_native() { "$native" <long.in >/dev/null; }
  run_wasm() { "${wasm[@]}" <long.in >/dev/null; }
  # The 1-day runs in a directory of their own, so that they do not empty a long plan.
  mkdir -p short
  start_native() { (cd short && "$native" <../short.in >/dev/null); }
  start_wasm() { (cd short && "${wasm[@]}" <../short.in >/dev/null); }
  run_wasm
  cmp -s table.txt reference.txt || { echo "$name: the WebAssembly build wrote other bytes"; exit 1; }
  PLAN_OUT=page.txt "${page_engine[@]}" $answers >/dev/null
  cmp -s page.txt reference.txt || { echo "$name: the page's engine made other bytes"; exit 1; }
  local native_ns=() wasm_ns=() native_start=() wasm_start=() page_first=() page_next=()
  for ((i = 0; i < runs; i++)); do
    native_ns+=("$(elapsed_ns run_native)")
    wasm_ns+=("$(elapsed_ns run_wasm)")
    native_start+=("$(elapsed_ns start_native)")
    wasm_start+=("$(elapsed_ns start_wasm)")
    read -r first next < <("${page_engine[@]}" $answers)
    page_first+=("$first") page_next+=("$next")
  done
  awk -v name="$name" -v answers="$answers" -v n="$(median "${native_ns[@]}")" \
      -v w="$(median "${wasm_ns[@]}")" -v ns="$(median "${native_start[@]}")" \
      -v ws="$(median "${wasm_start[@]}")" -v b="$(stat -c %s reference.txt)" \
      -v pf="$(median "${page_first[@]}")" -v pn="$(median "${page_next[@]}")" \
      -v runs="$runs" 'BEGIN {
    printf "%s (%s): %.1f MB of report, %d interleaved runs each\n", name, answers, b / 1e6, runs
    printf "                      whole run   1-day run   the plan alone\n"
    printf "native (median):      %8.2f ms %8.2f ms %8.2f ms\n", n / 1e6, ns / 1e6, (n - ns) / 1e6
    printf "WebAssembly, node:    %8.2f ms %8.2f ms %8.2f ms\n", w / 1e6, ws / 1e6, (w - ws) / 1e6
    printf "ratio:                %8.2f    %8.2f    %8.2f\n", w / n, ws / ns, (w - ws) / (n - ns)
    printf "the page'"'"'s engine, the plan alone: first %.2f ms (%.2f of native), next %.2f ms (%.2f)\n\n", \
      pf / 1e6, pf / (n - ns), pn / 1e6, pn / (n - ns)
  }'
}

measure "constant dose" 'dose=10 cut=0 days=36500'
measure "falling dose" 'dose=10 cut=0.001 days=36500'
