#!/usr/bin/env bash
# Makes the packages of a configured and built tree and checks what a user gets from them:
# the program runs a golden case byte for byte from where the package puts it.
# Usage: package_test.sh linux|windows|cross BUILD_DIR
set -u
kind=$1
build=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
golden=$root/tests/golden/sunday-evening-example
source "$(dirname "$0")/check.sh"

# render COMMAND...: the golden answers as typed, by the built taper_answers that COMMAND
# runs (the target's own build of it, under its emulator).
typed=$work/answers.in
render() { "$@" --file - <"$golden/answers" >"$typed" || { echo "cannot render $golden/answers"; exit 1; }; }

# run_golden NAME COMMAND...: runs the command on the golden answers in a fresh directory.
run_golden() {
  local name=$1; shift
  rm -rf "$work/run" && mkdir "$work/run"
  (cd "$work/run" && "$@" <"$typed" >console 2>err)
  check "$name: status 0" test $? = 0
  check "$name: table.txt" same_bytes "$work/run/table.txt" "$golden/table.txt" CP1251
  check "$name: console" same_bytes "$work/run/console" "$(cp866_of "$golden/console.txt")" CP866
}

case $kind in
  linux)
    (cd "$build" && cpack -G "DEB;TGZ" -B "$work/packages" >"$work/cpack.log" 2>&1) ||
      { cat "$work/cpack.log"; exit 1; }
    deb=$(ls "$work"/packages/taper_*.deb)
    tgz=$(ls "$work"/packages/taper-*.tar.gz)
    dpkg -x "$deb" "$work/deb-root"
    doc=$work/deb-root/usr/share/doc/taper
    check "deb: manual page, compressed" gzip -t "$work/deb-root/usr/share/man/man1/taper.1.gz"
    check "deb: manual page has the options" sh -c \
      "gzip -dc '$work/deb-root/usr/share/man/man1/taper.1.gz' | grep -q 'SH ПАРАМЕТРЫ'"
    check "deb: copyright, machine-readable" grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
    check "deb: copyright names the licence" grep -q '^License: Expat' "$doc/copyright"
    check "deb: changelog, compressed" sh -c "gzip -dc '$doc/changelog.gz' | head -1 | grep -q '^taper ('"
    check "deb: extended description" sh -c "dpkg-deb -f '$deb' Description | sed -n 2p | grep -q ."
    # Debian's own judgement of the package: no error, no warning.
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
    check "deb: lintian clean" test $? = 0
    grep -E '^[EW]: ' "$work/lintian.log"
    check "deb: needs the C library only" sh -c "dpkg -I '$deb' | grep -q 'Depends: libc6 '"
    render "$build/tests/taper_answers"
    run_golden "deb" "$work/deb-root/usr/bin/taper"
    check "deb: the web page, as built" cmp -s "$work/deb-root/usr/share/taper/taper.html" "$build/taper.html"
    check "deb: the manual page names the web page" sh -c \
      "gzip -dc '$work/deb-root/usr/share/man/man1/taper.1.gz' | grep -q '/usr/share/taper/taper.html'"
    mkdir "$work/tgz-root" && tar xzf "$tgz" -C "$work/tgz-root"
    check "tar.gz: manual page" sh -c "ls '$work'/tgz-root/*/share/man/man1/taper.1.gz >/dev/null"
    run_golden "tar.gz" "$(ls "$work"/tgz-root/*/bin/taper)"
    rm -rf "$work/installed"
    cmake --install "$build" --prefix "$work/installed" >/dev/null
    check "cmake --install: program" test -x "$work/installed/bin/taper"
    check "cmake --install: manual page" test -s "$work/installed/share/man/man1/taper.1.gz"
    # Installed beside its manual page, the program's help points to it.
    for root in "$work/deb-root/usr" "$work/installed"; do
      check "help of $root/bin/taper names the manual" sh -c \
        "'$root/bin/taper' --help | tail -1 | grep -q '^Подробнее: man taper.$'"
    done
    ;;
  cross)
    # The target's .deb, unpacked and run under the emulator the build names.
    (cd "$build" && cpack -G DEB -B "$work/packages" >"$work/cpack.log" 2>&1) ||
      { cat "$work/cpack.log"; exit 1; }
    deb=$(ls "$work"/packages/taper_*.deb)
    source "$build/cross.env"  # arch, triple, qemu: written when the build was configured
    check "deb: architecture $arch" test "$(dpkg-deb -f "$deb" Architecture)" = "$arch"
    check "deb: file named for $arch" test "${deb%_"$arch".deb}" != "$deb"
    dpkg -x "$deb" "$work/deb-root"
    check "deb: manual page" test -s "$work/deb-root/usr/share/man/man1/taper.1.gz"
    render "$qemu" -L "/usr/$triple" "$build/tests/taper_answers"
    run_golden "deb" "$qemu" -L "/usr/$triple" "$work/deb-root/usr/bin/taper"
    ;;
  windows)
    (cd "$build" && cpack -G ZIP -B "$work/packages" >"$work/cpack.log" 2>&1) ||
      { cat "$work/cpack.log"; exit 1; }
    mkdir "$work/unpacked"
    zip=$(ls "$work"/packages/taper-*.zip)
    (cd "$work/unpacked" && cmake -E tar xf "$zip")
    # One folder, named as the zip is, so that nothing spills where it is unpacked.
    folder=$(basename "$zip" .zip)
    check "zip: one folder, $folder" test "$(ls "$work/unpacked")" = "$folder"
    ln -s "$work/unpacked/$folder" "$work/zip-root"
    check "zip: taper.exe" test -s "$work/zip-root/taper.exe"
    check "zip: README.txt" test -s "$work/zip-root/README.txt"
    # UTF-8 that every Notepad reads as such: with a byte-order mark, and CR LF.
    check "zip: README.txt begins with a byte-order mark" \
      test "$(head -c 3 "$work/zip-root/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf
    check "zip: README.txt has CR LF line ends" \
      test "$(grep -c $'\r$' "$work/zip-root/README.txt")" = "$(wc -l <"$work/zip-root/README.txt")"
    check "zip: LICENSE.txt" grep -q 'MIT License' "$work/zip-root/LICENSE.txt"
    check "zip: taper.html, as built" cmp -s "$work/zip-root/taper.html" "$build/taper.html"
    check "zip: README.txt names taper.html" grep -q 'taper.html' "$work/zip-root/README.txt"
    check "zip: nothing else" test "$(ls "$work/zip-root/" | wc -l)" = 4
    wine=(env WINEDEBUG=-all WINEPREFIX="$build/wineprefix" /usr/lib/wine/wine64)
    render "${wine[@]}" "$build/tests/taper_answers.exe"
    run_golden "zip" "${wine[@]}" "$work/zip-root/taper.exe"
    # The options never touch table.txt, and /? is help as Windows users expect.
    for args in "/?" "--help" "--version" "--bogus"; do
      rm -rf "$work/run" && mkdir "$work/run"
      printf 'an old plan\r\n' >"$work/run/table.txt"
      (cd "$work/run" && "${wine[@]}" "$work/zip-root/taper.exe" "$args" </dev/null >out 2>err)
      status=$?
      expected=0 stream=out
      [ "$args" = --bogus ] && expected=2 stream=err
      check "zip $args: status $expected" test "$status" = "$expected"
      check "zip $args: text on standard $stream" test -s "$work/run/$stream"
      check "zip $args: table.txt untouched" test "$(cat "$work/run/table.txt")" = $'an old plan\r'
    done
    # A Windows user's help: /? in the usage line, no code pages.
    (cd "$work/run" && "${wine[@]}" "$work/zip-root/taper.exe" /? >out 2>&1)
    check "zip /?: the usage line lists /?" \
      grep -q '^Использование: taper \[--help | -h | /? | --version\]' "$work/run/out"
    check "zip /?: no code page named" test "$(grep -c 'CP1251' "$work/run/out")" = 0
    ;;
  *) echo "usage: $0 linux|windows BUILD_DIR"; exit 2 ;;
esac

report_checks
