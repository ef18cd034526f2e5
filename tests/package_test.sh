#!/usr/bin/env bash
# Makes the packages of a configured and built tree and checks what a user gets from them:
# the program runs a golden case byte for byte from where the package puts it.
# Usage: package_test.sh linux BUILD_DIR | windows BUILD_DIR
set -u
kind=$1
build=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
golden=$root/tests/golden/sunday-evening-example
source "$(dirname "$0")/check.sh"

# run_golden NAME COMMAND...: runs the command on the golden answers in a fresh directory.
run_golden() {
  local name=$1; shift
  rm -rf "$work/run" && mkdir "$work/run"
  (cd "$work/run" && "$@" <"$golden/answers.txt" >console 2>err)
  check "$name: status 0" test $? = 0
  check "$name: table.txt" cmp -s "$work/run/table.txt" "$golden/table.txt"
  check "$name: console" cmp -s "$work/run/console" "$golden/console.txt"
}

case $kind in
  linux)
    (cd "$build" && cpack -G "DEB;TGZ" -B "$work/packages" >"$work/cpack.log" 2>&1) ||
      { cat "$work/cpack.log"; exit 1; }
    deb=$(ls "$work"/packages/taper_*.deb)
    tgz=$(ls "$work"/packages/taper-*.tar.gz)
    dpkg -x "$deb" "$work/deb-root"
    check "deb: manual page" test -s "$work/deb-root/usr/share/man/man1/taper.1"
    check "deb: needs the C library only" sh -c "dpkg -I '$deb' | grep -q 'Depends: libc6 '"
    run_golden "deb" "$work/deb-root/usr/bin/taper"
    mkdir "$work/tgz-root" && tar xzf "$tgz" -C "$work/tgz-root"
    check "tar.gz: manual page" sh -c "ls '$work'/tgz-root/*/share/man/man1/taper.1 >/dev/null"
    run_golden "tar.gz" "$(ls "$work"/tgz-root/*/bin/taper)"
    rm -rf "$work/installed"
    cmake --install "$build" --prefix "$work/installed" >/dev/null
    check "cmake --install: program" test -x "$work/installed/bin/taper"
    check "cmake --install: manual page" test -s "$work/installed/share/man/man1/taper.1"
    ;;
  windows)
    (cd "$build" && cpack -G ZIP -B "$work/packages" >"$work/cpack.log" 2>&1) ||
      { cat "$work/cpack.log"; exit 1; }
    mkdir "$work/zip-root"
    (cd "$work/zip-root" && cmake -E tar xf "$(ls "$work"/packages/taper-*.zip)")
    check "zip: taper.exe" test -s "$work/zip-root/taper.exe"
    check "zip: README.txt" test -s "$work/zip-root/README.txt"
    check "zip: nothing else" test "$(ls "$work/zip-root" | wc -l)" = 2
    run_golden "zip" env WINEDEBUG=-all WINEPREFIX="$build/wineprefix" /usr/lib/wine/wine64 \
      "$work/zip-root/taper.exe"
    ;;
  *) echo "usage: $0 linux|windows BUILD_DIR"; exit 2 ;;
esac

report_checks
