#!/usr/bin/env bash
# Builds and runs every test: the program alone (as without GoogleTest), the plain build
# with its packages, the suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# a bounded fuzzing run, the WebAssembly build under node, the Windows build under Wine,
# and the builds for five other processors under qemu. Installs what it needs first.
# FUZZ_SECONDS (default 30) bounds the fuzzing; 0 skips it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
strict=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON  # CI builds treat a warning as an error

scripts/install-deps.sh

echo "== format: every C++ file as clang-format writes it"
# The tracked files where this is a checkout, else those of the tree; the generated table of
# cases is data, kept as it is written.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find src tests web -path '*/node_modules' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if ! clang-format-14 --dry-run --Werror "${sources[@]}" 2>format.log; then
  grep 'error:' format.log | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  echo "run: clang-format-14 -i <file>"
  exit 1
fi
rm -f format.log

echo "== the program alone, as on a machine without GoogleTest"
cmake -S . -B build-no-gtest -DCMAKE_BUILD_TYPE=RelWithDebInfo "$strict" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DTAPER_PAGE=OFF
cmake --build build-no-gtest -j"$jobs" --target taper taper_answers  # the golden cases name their answers by key
ctest --test-dir build-no-gtest --output-on-failure -j"$jobs"

echo "== plain build, with the web page and its tests in Chromium, Firefox and WebKitGTK"
npm ci --prefix web/tests/browser --no-audit --no-fund  # the browsers' drivers and axe-core, as locked
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$strict" -DTAPER_REQUIRE_UNIT_TESTS=ON \
  -DTAPER_PAGE=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
bash tests/package_test.sh linux build

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
# The page's engine is the same with or without them; the plain build tests it.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug "$strict" -DTAPER_SANITIZE=ON \
  -DTAPER_REQUIRE_UNIT_TESTS=ON \
  -DTAPER_PAGE=OFF
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

fuzz_seconds=${FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" != 0 ]; then
  echo "== fuzzing the dialogue and the plan for ${fuzz_seconds}s"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo "$strict" -DTAPER_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DTAPER_PAGE=OFF
  cmake --build build-fuzz -j"$jobs" --target dialogue_fuzz taper_answers
  # The corpus grows in the build tree; a failing input is kept where the log says.
  fuzz_dir=$root/build-fuzz/fuzz-run
  rm -rf "$fuzz_dir" && mkdir -p "$fuzz_dir/corpus" "$fuzz_dir/crashes"
  # Found by earlier runs, and typed bytes; then every golden case by key, which reaches a plan
  # whatever questions there are.
  cp tests/fuzz/corpus/* "$fuzz_dir/corpus"/
  for answers in tests/golden/*/answers; do
    name=$(basename "$(dirname "$answers")")
    build-fuzz/tests/taper_answers --file "$answers" >"$fuzz_dir/corpus/golden-$name"
  done
  if ! (cd "$fuzz_dir" && "$root"/build-fuzz/tests/dialogue_fuzz -max_total_time="$fuzz_seconds" \
      -timeout=10 -rss_limit_mb=2048 -max_len=256 -print_final_stats=1 \
      -artifact_prefix="$fuzz_dir/crashes/" corpus >log 2>&1); then
    tail -40 "$fuzz_dir/log"
    echo "fuzzing failed; the input that did it is kept in $fuzz_dir/crashes/:"
    ls -l "$fuzz_dir/crashes"
    exit 1
  fi
  # Edges of the program's own code: all there are, and those the corpus reached.
  total=$(sed -n 's/^INFO: Loaded 1 PC tables (\([0-9]*\) PCs).*/\1/p' "$fuzz_dir/log")
  reached=$(grep -E '^#[0-9]+.*DONE' "$fuzz_dir/log" | sed 's/.*cov: \([0-9]*\).*/\1/')
  grep -E '^#[0-9]+.*(INITED|DONE)' "$fuzz_dir/log"
  echo "fuzzing coverage: $reached of $total instrumented edges; corpus of $(ls "$fuzz_dir/corpus" | wc -l)"
fi

echo "== WebAssembly under node"
cmake -S . -B build-wasm --toolchain cmake/wasm32-wasi.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo "$strict" \
  -DTAPER_REQUIRE_UNIT_TESTS=ON
cmake --build build-wasm -j"$jobs"
ctest --test-dir build-wasm --output-on-failure -j"$jobs"

echo "== Windows build under Wine"
scripts/test-windows.sh

echo "== arm64, armhf, s390x, ppc64el and i386 under qemu"
scripts/test-cross.sh
