#!/usr/bin/env bash
# Whole-program failures that need the operating system's help: the report cannot be
# created, a run ended at a question, a plan that could not be written in full, memory
# or address space gone, a plan cut short at the clock's end. What a failed write leaves
# of an old plan, and second runs: plan_file_test.sh.
# Usage: failures_test.sh PROGRAM [FAILING_MALLOC]
# FAILING_MALLOC: a library that, preloaded, makes large allocations fail.
set -u
program=$(realpath "$1")
failing_malloc=${2:+$(realpath -m "$2")}
tests=$(cd "$(dirname "$0")" && pwd)
source "$tests/check.sh"

fresh() { rm -rf "$work/run"; mkdir -p "$work/run"; cd "$work/run" || exit 2; }

# table.txt is a directory: nothing asked, one line on standard error, status 1.
fresh
mkdir table.txt
"$program" <"$(answers_file)" >out 2>err
status=$?
check "directory: status 1" test "$status" = 1
check "directory: nothing asked" test ! -s out
check "directory: one line naming the file" test "$(grep -c 'table.txt' err)" = 1
check "directory: one line in all" test "$(wc -l <err)" = 1

# table.txt leads into a missing directory.
fresh
ln -s missing/table.txt table.txt
"$program" <"$(answers_file)" >out 2>err
check "dangling link: status 1" test $? = 1
check "dangling link: reason given" grep -q 'table.txt для записи: .' err

# 1/14 tablet a day with no reduction: a half every Monday, each a day of its own, so the
# day budget ends the run.
fresh
"$program" <"$(answers_file dose=0.071428571428571428 hour=0 cut=0)" >out 2>err
check "one fourteenth: status 0" test $? = 0
check "one fourteenth: nothing on standard error" test ! -s err
lines=$(grep -c '^00 : 00' table.txt)
check "one fourteenth: one half a day for three days" test "$lines" = 3

# A millionth of a tablet: a half every 1,369 years, so the fourth lies beyond the clock's
# end and the run is cut short there.
fresh
"$program" <"$(answers_file dose=0.000001 hour=0 cut=0 days=5)" >out 2>err
check "clock's end: status 0" test $? = 0
check "clock's end: says it was cut short" test "$(wc -l <err)" = 1
lines=$(grep -c '^00 : 00' table.txt)
check "clock's end: every half up to it" test "$lines" = 3

# A run that ends at a question keeps the old plan byte for byte and leaves nothing of its
# own behind: end of input, Ctrl+C, SIGTERM, SIGHUP. Each signal ends it as the system's
# default handling would.
old_plan=$(dirname "$program")/taper  # any bytes will do; these are not text
for ending in eof INT TERM HUP PWR RTMIN; do
  fresh
  cp "$old_plan" table.txt
  if [ "$ending" = eof ]; then
    printf '2 1 8' | "$program" >out 2>err
    check "end of input: status 1" test $? = 1
  else
    mkfifo in
    set -m  # a background job of a script otherwise ignores SIGINT
    "$program" <in >out 2>err &
    pid=$!
    set +m
    exec 3>in
    printf '2\n1\n' >&3
    for _ in $(seq 100); do grep -q 'часы' <(iconv -f CP866 -t UTF-8 out) && break; sleep 0.05; done
    check "$ending: at the third question" grep -q 'часы' <(iconv -f CP866 -t UTF-8 out)
    kill -"$ending" "$pid"
    wait "$pid"
    status=$?
    exec 3>&-
    check "$ending: ended by the signal" test "$status" = $((128 + $(kill -l "$ending")))
  fi
  check "$ending: the old plan unchanged" cmp -s table.txt "$old_plan"
  check "$ending: nothing else left" test "$(ls -A | grep -v -x -e table.txt -e out -e err -e in)" = ""
done

# A missing table.txt is not made by a run that ends without a plan: by the end of its input,
# by a failure.
fresh
printf '2 1 8' | "$program" >out 2>err
check "no old plan, end of input: no table.txt left" test ! -e table.txt
fresh
long=$(answers_file dose=10 hour=0 cut=0.001 days=36500)
(ulimit -f 100; "$program" <"$long" >out 2>err)
check "no old plan, failed write: status 1" test $? = 1
check "no old plan, failed write: no table.txt left" test ! -e table.txt
# A table.txt another program made meanwhile is not this run's to remove.
fresh
mkfifo in
"$program" <in >out 2>err &
pid=$!
exec 3>in
for _ in $(seq 100); do [ -s out ] && break; sleep 0.05; done
echo "another program's text" >>table.txt
exec 3>&-
wait "$pid"
check "no old plan, written to meanwhile: status 1" test $? = 1
check "no old plan, written to meanwhile: kept" test "$(cat table.txt)" = "another program's text"

golden=$tests/golden/two-tablets-one-per-line
typed=$(answers_file --file "$golden/answers")

# An allocation that fails: one line and status 1, not an abort; the old plan stays.
if [ -n "$failing_malloc" ] && [ ! -f "$failing_malloc" ]; then
  echo "skipped: no memory (the preloaded library is not built: only the program was)"
elif [ -n "$failing_malloc" ]; then
  fresh
  echo "an old plan" >table.txt
  LD_PRELOAD=$failing_malloc "$program" <"$typed" >out 2>err
  check "no memory: status 1" test $? = 1
  check "no memory: one line" test "$(wc -l <err)" = 1
  check "no memory: says so" grep -q 'памяти' err
  check "no memory: the old plan untouched" test "$(cat table.txt)" = "an old plan"
fi

# Address space for little more than the runtime's own start: whatever the limit, the run
# ends with the memory line and status 1, or writes its plan, or (below the C library's
# own needs) never starts; never in std::terminate. Not under the sanitizers, which need
# far more address space than any of these.
if [ -n "$failing_malloc" ]; then
  fresh
  aborted=""
  for kb in $(seq 3000 20 5000); do
    (ulimit -v "$kb"; "$program" <"$typed" >out 2>err)
    status=$?
    case $status in
      0 | 127) ;;
      1) grep -q 'памяти' err || aborted="$aborted $kb:1" ;;
      *) aborted="$aborted $kb:$status" ;;
    esac
  done
  check "address-space limits: never an abort (limit in KiB: status):$aborted" test -z "$aborted"
fi

report_checks
