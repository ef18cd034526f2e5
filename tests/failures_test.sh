#!/usr/bin/env bash
# Whole-program failures that need the operating system's help: the report cannot be
# created or written, an interrupt at a prompt, a plan cut short at the clock's end.
# Usage: failures_test.sh PROGRAM
set -u
program=$(realpath "$1")
source "$(dirname "$0")/check.sh"

fresh() { rm -rf "$work/run"; mkdir -p "$work/run"; cd "$work/run" || exit 2; }

answers='2 1 8 0 0.25 3'

# table.txt is a directory: nothing asked, one line on standard error, status 1.
fresh
mkdir table.txt
printf '%s\n' "$answers" | "$program" >out 2>err
status=$?
check "directory: status 1" test "$status" = 1
check "directory: nothing asked" test ! -s out
check "directory: one line naming the file" test "$(grep -c 'table.txt' err)" = 1
check "directory: one line in all" test "$(wc -l <err)" = 1

# table.txt leads into a missing directory.
fresh
ln -s missing/table.txt table.txt
printf '%s\n' "$answers" | "$program" >out 2>err
check "dangling link: status 1" test $? = 1
check "dangling link: reason given" grep -q 'table.txt: ' err

# The disk is full: never status 0 with a short report.
fresh
ln -s /dev/full table.txt
printf '%s\n' "$answers" | "$program" >out 2>err
check "full disk: status 1" test $? = 1
check "full disk: one line" test "$(wc -l <err)" = 1
check "full disk: reason given" grep -q 'table.txt' err

# A long plan on a full disk fails the same way (the plan stops at the first failed write).
fresh
ln -s /dev/full table.txt
printf '10 1 8 0 0 36500\n' | "$program" >out 2>err
check "full disk, long plan: status 1" test $? = 1
check "full disk, long plan: one line" test "$(wc -l <err)" = 1

# 1/14 tablet a day with no reduction: a half every Monday, each a day of its own, so the
# day budget ends the run.
fresh
printf '0.071428571428571428 1 0 0 0 3\n' | "$program" >out 2>err
check "one fourteenth: status 0" test $? = 0
check "one fourteenth: nothing on standard error" test ! -s err
lines=$(grep -c '^00 : 00' table.txt)
check "one fourteenth: one intake a day for three days" test "$lines" = 3

# A millionth of a tablet: a half every 1,369 years, so the fourth lies beyond the clock's
# end and the run is cut short there.
fresh
printf '0.000001 1 0 0 0 5\n' | "$program" >out 2>err
check "clock's end: status 0" test $? = 0
check "clock's end: says it was cut short" test "$(wc -l <err)" = 1
lines=$(grep -c '^00 : 00' table.txt)
check "clock's end: every intake up to it" test "$lines" = 3

# Ctrl+C at a prompt: default handling, and table.txt left empty (an old plan is gone).
fresh
echo "an old plan" >table.txt
mkfifo in
set -m  # a background job of a script otherwise ignores SIGINT
"$program" <in >out 2>err &
pid=$!
set +m
exec 3>in
for _ in $(seq 100); do [ -s out ] && break; sleep 0.05; done
check "interrupt: first prompt is out" test -s out
kill -INT "$pid"
wait "$pid"
status=$?
exec 3>&-
check "interrupt: ended by the signal" test "$status" = $((128 + 2))
check "interrupt: table.txt empty" test -f table.txt -a ! -s table.txt

report_checks
