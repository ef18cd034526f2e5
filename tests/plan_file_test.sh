#!/usr/bin/env bash
# Whole-program tests of where the plan lands: table.txt changed under a run that waits at a
# question, a failed write, standard output into table.txt itself, a table.txt that is no
# file, and a table.txt another program holds.
# Usage: plan_file_test.sh PROGRAM
set -u
program=$(realpath "$1")
tests=$(cd "$(dirname "$0")" && pwd)
source "$tests/check.sh"

golden=$tests/golden/two-tablets-one-line
plan=$golden/table.txt
old_plan="an old plan"

fresh() { rm -rf "$work/run"; mkdir -p "$work/run"; cd "$work/run" || exit 2; }

# Starts the program on the FIFO `in`, with output to out and err, and waits until it has
# asked its first question, so that it holds table.txt. A guard against a hang, not a timer.
start_waiting() {
  rm -f in
  mkfifo in
  "$program" <in >out 2>err &
  pid=$!
  exec 3>in
  for _ in $(seq 400); do [ -s out ] && return; sleep 0.05; done
  echo "the program never asked its first question"
}

# Answers the waiting run and sets `status` to how it ended.
answer_and_wait() {
  cat "$golden/answers.txt" >&3
  exec 3>&-
  wait "$pid"
  status=$?
}

one_line() { test "$(wc -l <"$1")" = 1; }

# table.txt changed while the run waits: the plan goes to what is called table.txt when the
# answers are done, and a file moved aside keeps what it held.
for change in mv rm rename-over symlink; do
  fresh
  echo "$old_plan" >table.txt
  start_waiting
  case $change in
    mv) mv table.txt kept.txt ;;
    rm) rm table.txt ;;
    rename-over) sed -i 's/old/old/' table.txt ;;  # an editor's save: a new file renamed over
    symlink) mv table.txt kept.txt && echo "another file" >other.txt && ln -s other.txt table.txt ;;
  esac
  answer_and_wait
  check "$change: status 0" test "$status" = 0
  check "$change: nothing on standard error" test ! -s err
  check "$change: the plan in table.txt" cmp -s table.txt "$plan"
  if [ -e kept.txt ]; then
    check "$change: the moved file untouched" test "$(cat kept.txt)" = "$old_plan"
  fi
done

# Replaced by a directory: refused, with one line; the moved file keeps the old plan.
fresh
echo "$old_plan" >table.txt
start_waiting
mv table.txt kept.txt
mkdir table.txt
answer_and_wait
check "directory: status 1" test "$status" = 1
check "directory: one line naming table.txt" grep -q 'table.txt' err
check "directory: one line in all" one_line err
check "directory: the moved file untouched" test "$(cat kept.txt)" = "$old_plan"

# table.txt removed under a waiting run and taken by a second run that waits too: the first
# cannot have it and says so; the second writes its plan. No plan is lost unannounced.
fresh
echo "$old_plan" >table.txt
start_waiting
first=$pid
rm table.txt
mv in in.first && exec 4>&3 && exec 3>&-
mv out out.first && mv err err.first
start_waiting
second=$pid
exec 5>&3 && exec 3>&-
cat "$golden/answers.txt" >&4 && exec 4>&-
wait "$first"
check "two runs: the first refused" test $? = 1
check "two runs: the first says table.txt is held" grep -q 'table.txt занят' err.first
cat "$golden/answers.txt" >&5 && exec 5>&-
wait "$second"
check "two runs: the second writes its plan" test $? = 0
check "two runs: the plan in table.txt" cmp -s table.txt "$plan"

# The same, the second run done before the first has its answers: each run's plan lands in
# table.txt in turn, as for two runs one after the other.
fresh
start_waiting
rm table.txt
printf '1 7 22 30 0.5 2\n' | "$program" >/dev/null 2>err2
check "second run while the first waits: status 0" test $? = 0
answer_and_wait
check "first run after it: status 0" test "$status" = 0
check "first run after it: its plan in table.txt" cmp -s table.txt "$plan"

# A write that fails leaves no part of a plan: the file-size limit and a full device.
fresh
echo "$old_plan" >table.txt
(ulimit -f 100; printf '10 1 0 0 0.001 36500\n' | "$program" >out 2>err)
status=$?
check "file-size limit: status 1" test "$status" = 1
check "file-size limit: one line" one_line err
check "file-size limit: the line says no plan was written" grep -q 'table.txt: .*; план не записан$' err
check "file-size limit: table.txt empty" test ! -s table.txt

fresh
ln -s /dev/full table.txt
printf '10 1 8 0 0 36500\n' | "$program" >out 2>err
check "full device: status 1" test $? = 1
check "full device: the line says no plan was written" grep -q 'план не записан$' err

# Standard output or standard error into table.txt itself: refused before any question.
fresh
"$program" <"$golden/answers.txt" >table.txt 2>err
check "output into table.txt: status 1" test $? = 1
check "output into table.txt: one line" one_line err
check "output into table.txt: no question in it" test ! -s table.txt

fresh
echo "$old_plan" >table.txt
"$program" <"$golden/answers.txt" >>table.txt 2>err
check "output appended to table.txt: status 1" test $? = 1
check "output appended to table.txt: the old plan untouched" test "$(cat table.txt)" = "$old_plan"

fresh
echo "$old_plan" >table.txt
"$program" <"$golden/answers.txt" >out 2>>table.txt
check "errors into table.txt: status 1" test $? = 1
check "errors into table.txt: nothing asked" test ! -s out

# A FIFO: refused at once, never waited on (the timeout only catches a hang).
fresh
mkfifo table.txt
timeout 60 "$program" <"$golden/answers.txt" >out 2>err
status=$?
check "FIFO: status 1, not a hang" test "$status" = 1
check "FIFO: nothing asked" test ! -s out
check "FIFO: one line" one_line err
check "FIFO: says it is not an ordinary file" grep -q 'не обычный файл' err

# Held by another program: the line says so, and that it may be another run.
fresh
echo "$old_plan" >table.txt
exec 6>>table.txt
flock 6
"$program" <"$golden/answers.txt" >out 2>err
check "foreign lock: status 1" test $? = 1
check "foreign lock: one line" one_line err
check "foreign lock: says another program holds it" grep -q 'занят другой программой (возможно, другим запуском taper)' err
exec 6>&-
check "foreign lock: the old plan untouched" test "$(cat table.txt)" = "$old_plan"

report_checks
