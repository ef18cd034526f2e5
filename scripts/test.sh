#!/usr/bin/env bash
# Builds and runs every test: the plain build with its packages, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, a bounded fuzzing run of the dialogue
# and the plan, and the Windows build under Wine. Installs what it needs first.
# FUZZ_SECONDS (default 30) bounds the fuzzing; 0 skips it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh

echo "== the program alone, as on a machine without GoogleTest"
cmake -S . -B build-no-gtest -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
cmake --build build-no-gtest -j"$jobs" --target taper
ctest --test-dir build-no-gtest --output-on-failure -j"$jobs"

echo "== plain build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPER_REQUIRE_UNIT_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
bash tests/package_test.sh linux build

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTAPER_SANITIZE=ON -DTAPER_REQUIRE_UNIT_TESTS=ON
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

fuzz_seconds=${FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" != 0 ]; then
  echo "== fuzzing the dialogue and the plan for ${fuzz_seconds}s"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPER_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++
  cmake --build build-fuzz -j"$jobs" --target dialogue_fuzz
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  cp tests/fuzz/corpus/* "$corpus"/
  (cd "$corpus" && "$root"/build-fuzz/tests/dialogue_fuzz -max_total_time="$fuzz_seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=256 -print_final_stats=1 "$corpus" 2>&1 | tail -15)
fi

echo "== Windows build under Wine"
scripts/test-windows.sh
