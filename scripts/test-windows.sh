#!/usr/bin/env bash
# Builds taper.exe and its tests with MinGW-w64 and runs them under Wine: the unit tests,
# the golden cases, and the .zip package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
build=build-windows

cmake -S . -B "$build" --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAPER_REQUIRE_UNIT_TESTS=ON
cmake --build "$build" -j"$jobs"
# Make the Wine prefix once, before tests run side by side.
WINEDEBUG=-all WINEPREFIX="$root/$build/wineprefix" /usr/lib/wine/wine64 wineboot --init
ctest --test-dir "$build" --output-on-failure -j"$jobs"
bash tests/package_test.sh windows "$build"
