#!/usr/bin/env bash
# Builds taper.exe and its tests with MinGW-w64 and runs them under Wine: the unit tests,
# the golden cases, the .zip package, and the program typed into on Wine's console.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
strict=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON  # CI builds treat a warning as an error
build=build-windows

cmake -S . -B "$build" --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo "$strict" \
  -DTAPER_REQUIRE_UNIT_TESTS=ON
cmake --build "$build" -j"$jobs"
# Make the Wine prefix once, before tests run side by side, and keep one Wine server up
# for all of them: one that quits when idle can do so just as the next test connects
# ("wine client error: recvmsg: Connection reset by peer").
export WINEPREFIX="$root/$build/wineprefix"
/usr/lib/wine/wineserver -k 2>/dev/null || true  # one left from an earlier run
mkdir -p "$WINEPREFIX"  # the server starts in it; wineboot fills it
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
WINEDEBUG=-all /usr/lib/wine/wine64 wineboot --init
ctest --test-dir "$build" --output-on-failure -j"$jobs"
bash tests/package_test.sh windows "$build"

# taper.exe typed into on a terminal, where Wine gives it a real console: the driver is
# the Linux terminal test, built for this machine.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$strict" -DTAPER_REQUIRE_UNIT_TESTS=ON >/dev/null
cmake --build build -j"$jobs" --target program_tests
TAPER_WINDOWS_PROGRAM="$root/$build/taper.exe" TAPER_WINE=/usr/lib/wine/wine64 WINEDEBUG=-all \
  TAPER_WINDOWS_HOLDER="$root/$build/tests/hold_open.exe" \
  build/tests/program_tests --gtest_filter='WindowsConsole.*'
