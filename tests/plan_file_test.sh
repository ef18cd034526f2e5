#!/usr/bin/env bash
# Whole-program tests of where the plan lands: table.txt changed under a run that waits at a
# question or while the plan is written, a second run in the same directory, a failed write
# or close, an interrupted write, the standard streams on table.txt itself, a table.txt that
# is no file, and a table.txt another program holds.
# Usage: plan_file_test.sh PROGRAM [SHIM]
# SHIM: plan_file_shim, preloaded to pause the program while it writes or fail its close.
set -u
program=$(realpath "$1")
shim=${2:+$(realpath -m "$2")}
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

# A second run while the first waits at a question: refused before its first question, with
# one line, and nothing of the first's touched; the first then writes its plan as if alone.
# With table.txt as it was, the file's own hold refuses it; with table.txt changed meanwhile
# (the plan goes to what is called table.txt when the answers are done, and a file moved
# aside keeps what it held), the directory's hold does, and the second creates nothing.
in_use='^taper: table.txt занят другой программой (возможно, другим запуском taper); дождитесь её завершения$'
directory_held='^taper: в этом каталоге уже работает taper (или каталог заняла другая программа); дождитесь её завершения$'
for change in none mv rm rename-over symlink; do
  fresh
  echo "$old_plan" >table.txt
  start_waiting
  refusal=$directory_held
  case $change in
    none) refusal=$in_use ;;
    mv) mv table.txt kept.txt ;;
    rm) rm table.txt ;;
    rename-over) sed -i 's/old/old/' table.txt ;;  # an editor's save: a new file renamed over
    symlink) mv table.txt kept.txt && echo "another file" >other.txt && ln -s other.txt table.txt ;;
  esac
  [ -e table.txt ] && cp table.txt before-second || rm -f before-second
  "$program" <"$golden/answers.txt" >out2 2>err2
  check "$change, second run: status 1" test $? = 1
  check "$change, second run: nothing asked" test ! -s out2
  check "$change, second run: one line" one_line err2
  check "$change, second run: says another run works here" grep -q "$refusal" err2
  if [ -e before-second ]; then
    check "$change, second run: table.txt untouched" cmp -s table.txt before-second
  else
    check "$change, second run: no table.txt made" test ! -e table.txt
  fi
  answer_and_wait
  check "$change: status 0" test "$status" = 0
  check "$change: nothing on standard error" test ! -s err
  check "$change: the plan in table.txt" cmp -s table.txt "$plan"
  if [ -e kept.txt ]; then
    check "$change: the moved file untouched" test "$(cat kept.txt)" = "$old_plan"
  fi
  # Once the first has ended, both holds are let go.
  "$program" <"$golden/answers.txt" >/dev/null 2>&1
  check "$change: a run after the first goes ahead" test $? = 0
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

# A write that fails leaves no part of a plan and says so in one line, never status 0: the
# file-size limit (no SIGXFSZ; the old plan's file stays, empty), a full device, and a long
# plan on it, which stops at the first failed write.
while IFS='|' read -r name setup answers limit; do
  fresh
  eval "$setup"
  (if [ -n "$limit" ]; then ulimit -f "$limit"; fi; printf '%s\n' "$answers" | "$program" >out 2>err)
  status=$?
  check "$name: status 1" test "$status" = 1
  check "$name: one line" one_line err
  check "$name: the line names table.txt, says no plan was written" \
    grep -q '^taper: не удалось записать table.txt: .*; план не записан$' err
  if [ ! -L table.txt ]; then  # a device holds nothing to look at
    check "$name: the old plan's file stays, with no part of a plan" test -f table.txt -a ! -s table.txt
  fi
done <<'CASES'
file-size limit|echo "$old_plan" >table.txt|10 1 0 0 0.001 36500|100
full device|ln -s /dev/full table.txt|2 1 8 0 0.25 3|
full device, long plan|ln -s /dev/full table.txt|10 1 8 0 0 36500|
CASES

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

# Standard error into table.txt: the refusal goes to standard output instead, or nowhere
# when that goes there too; the old plan stays byte for byte.
for streams in errors both; do
  fresh
  printf 'an old plan\r\n' >table.txt
  cp table.txt before
  case $streams in
    errors) "$program" <"$golden/answers.txt" >out 2>>table.txt ;;
    both) "$program" <"$golden/answers.txt" >>table.txt 2>&1 ;;
  esac
  check "$streams into table.txt: status 1" test $? = 1
  check "$streams into table.txt: the old plan byte for byte" same_bytes table.txt before UTF-8
  if [ "$streams" = errors ]; then
    check "errors into table.txt: the refusal on standard output, one line" test "$(cat out)" = \
      "taper: вывод программы направлен в сам table.txt; перенаправьте его в другой файл"
  fi
done

# Answers read from table.txt itself: refused before any question, nothing read from it.
fresh
cp "$golden/answers.txt" table.txt
"$program" <table.txt >out 2>err
check "input from table.txt: status 1" test $? = 1
check "input from table.txt: nothing asked" test ! -s out
check "input from table.txt: one line" one_line err
check "input from table.txt: says so" \
  grep -q '^taper: ответы читаются из самого table.txt; подайте их из другого файла$' err
check "input from table.txt: untouched" cmp -s table.txt "$golden/answers.txt"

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

# What only a preloaded shim can bring about on cue: the program paused right after its
# first write of a large plan, a failing close, memory gone once the plan is whole.
if [ -z "$shim" ]; then
  report_checks
  exit
elif [ ! -f "$shim" ]; then
  echo "skipped: the plan being written (the preloaded shim is not built: only the program was)"
  report_checks
  exit
fi
large='720 1 0 0 0 200'  # 9 MB, and so written in many pieces

# Starts a large plan that pauses itself after its first write, and waits until it has.
start_paused() {
  # With the signals at their defaults, which a script's background job would ignore.
  TAPER_SHIM=pause LD_PRELOAD=$shim env --default-signal=INT,TERM,HUP,QUIT \
    "$program" <<<"$large" >out 2>err &
  pid=$!
  for _ in $(seq 600); do
    [ "$(sed 's/.*) \(.\).*/\1/' "/proc/$pid/stat" 2>/dev/null)" = T ] && return
    sleep 0.05
  done
  echo "the program never paused in its write"
}

# table.txt moved or saved over while the plan is written: the plan is not where it is
# looked for, and the run says so.
for change in mv saved-over; do
  fresh
  start_paused
  case $change in
    mv) mv table.txt moved.txt ;;
    saved-over) echo "$old_plan" >new.txt && mv new.txt table.txt ;;
  esac
  kill -CONT "$pid"
  wait "$pid"
  check "$change during the write: status 1" test $? = 1
  check "$change during the write: one line" one_line err
  check "$change during the write: says the plan is not under the name" grep -q \
    '^taper: table.txt переименовали, удалили или заменили, пока в него записывался план; в файле table.txt плана нет$' err
done
check "saved over during the write: the new file untouched" test "$(cat table.txt)" = "$old_plan"

# A signal while the plan is written: what was written is emptied, and the run ends as the
# signal ends it. Ctrl+C, kill, a closed terminal, Ctrl+\, and one of a script's own.
for signal in INT TERM HUP QUIT USR1; do
  fresh
  echo "$old_plan" >table.txt
  start_paused
  kill -"$signal" "$pid"
  kill -CONT "$pid"
  wait "$pid"
  status=$?
  check "$signal during the write: ended by it ($status)" test "$status" = $((128 + $(kill -l "$signal")))
  check "$signal during the write: no part of a plan left" test ! -s table.txt
done

# A close that fails, as on some network file systems: no plan is claimed and none left; a
# table.txt the run created is gone, one that was there stays, empty.
for before in none old; do
  fresh
  [ "$before" = old ] && echo "$old_plan" >table.txt
  TAPER_SHIM=close LD_PRELOAD=$shim "$program" <"$golden/answers.txt" >out 2>err
  check "failing close ($before): status 1" test $? = 1
  check "failing close ($before): one line" one_line err
  check "failing close ($before): says no plan was written" grep -q '; план не записан$' err
  if [ "$before" = old ]; then
    check "failing close: the file there before stays, emptied" test -f table.txt -a ! -s table.txt
  else
    check "failing close: the file it made is gone" test ! -e table.txt
  fi
done

# Memory gone once the plan is whole: the plan stands, with status 0, and the note on it is
# shortened, not turned into a failure.
for case in two-tablets-one-line dose-grows-past-limit; do
  fresh
  TAPER_SHIM=memory LD_PRELOAD=$shim "$program" <"$tests/golden/$case/answers.txt" >out 2>err
  check "no memory after the plan ($case): status 0" test $? = 0
  check "no memory after the plan ($case): the plan" cmp -s table.txt "$tests/golden/$case/table.txt"
done
check "no memory after the plan: the short note" test "$(cat err)" = "taper: план обрезан"

report_checks
