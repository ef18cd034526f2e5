#!/usr/bin/env bash
# Builds the program and its tests for other processors with Debian's cross compilers and
# runs them under qemu-user: the unit tests, the golden cases, and the .deb.
# Usage: scripts/test-cross.sh [NAME...]   (default: all; see cmake/linux-NAME.cmake)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
strict=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON  # CI builds treat a warning as an error
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(aarch64 armhf s390x ppc64el i386)

for name in "${names[@]}"; do
  echo "== $name under qemu"
  build=build-$name
  cmake -S . -B "$build" --toolchain "cmake/linux-$name.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$strict" \
    -DTAPER_REQUIRE_UNIT_TESTS=ON >/dev/null
  cmake --build "$build" -j"$jobs" >/dev/null
  ctest --test-dir "$build" --output-on-failure -j"$jobs" | tail -4
  bash tests/package_test.sh cross "$build"
done
