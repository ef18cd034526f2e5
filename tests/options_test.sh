#!/usr/bin/env bash
# The options: each answered on the right stream with the right status, and table.txt left
# exactly as it was, never opened.
# Usage: options_test.sh PROGRAM VERSION
set -u
program=$(realpath "$1")
version=$2
source "$(dirname "$0")/check.sh"

old_plan=$(printf 'an old plan\r\n')

# run_option NAME STATUS STREAM ARGS...: STREAM (out or err) gets text, the other nothing.
run_option() {
  local name=$1 expected=$2 stream=$3
  shift 3
  rm -rf "$work/run" && mkdir "$work/run" && cd "$work/run" || exit 2
  printf '%s' "$old_plan" >table.txt
  cp table.txt before
  "$program" "$@" </dev/null >out 2>err
  check "$name: status $expected" test $? = "$expected"
  check "$name: text on standard $stream" test -s "$stream"
  local other=out
  [ "$stream" = out ] && other=err
  check "$name: nothing on the other stream" test ! -s "$other"
  check "$name: table.txt untouched" cmp -s table.txt before
}

run_option "--help" 0 out --help
check "--help: names table.txt" grep -q 'table.txt' out
# Built, not installed: no manual page beside the program, so the one in the sources, in
# Russian like the program (not the English README).
check "--help: names the manual page in the sources" grep -q '^Подробнее: в каталоге исходного кода taper выполните man -l doc/taper.1$' out
check "--help: the manual page it names is there" test -f "$(dirname "$0")/../doc/taper.1"
check "--help: Russian in UTF-8" grep -q 'Использование' out
check "--help: the usage line lists -h" grep -q '^Использование: taper \[--help | -h | --version\]$' out
check "--help: says the old plan stays" grep -q 'Прежний table.txt остаётся' out
check "--help: says what a half's line is" grep -q 'Строка со временем — одна половинка таблетки' out
check "--help: says it does not replace a doctor" grep -q 'не заменяет$' out
run_option "-h" 0 out -h
run_option "--version" 0 out --version
check "--version: name and version" test "$(cat out)" = "taper $version"
run_option "unknown option" 2 err --frobnicate
check "unknown option: one line" test "$(wc -l <err)" = 1
check "unknown option: names it" test "$(cat err)" = "taper: неизвестный параметр «--frobnicate»; справка: taper --help"
check "unknown option: points to --help" grep -q -- 'taper --help' err
run_option "an answer as an argument" 2 err 2
run_option "--help and junk" 2 err --help junk
check "--help and junk: names the junk" grep -q 'junk' err
run_option "escape sequence" 2 err $'\e[2J'
check "escape sequence: not passed to the screen" test "$(grep -c $'\e' err)" = 0

# Help and version are all that was asked for: where standard output cannot take them, the
# run fails, with one line that says so.
for args in --help --version; do
  "$program" "$args" </dev/null >/dev/full 2>"$work/err"
  check "$args to a full device: status 1" test $? = 1
  check "$args to a full device: one line" test "$(wc -l <"$work/err")" = 1
  check "$args to a full device: says so" \
    grep -q '^taper: не удалось записать в стандартный вывод: .' "$work/err"
done

# No table.txt at all: none is created.
rm -rf "$work/run" && mkdir "$work/run" && cd "$work/run" || exit 2
for args in --help --version --bogus; do
  "$program" "$args" </dev/null >/dev/null 2>&1
  check "$args: no table.txt created" test ! -e table.txt
done

report_checks
