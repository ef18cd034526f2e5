#!/usr/bin/env bash
# Whole-program tests of where the plan lands: table.txt changed under a run that waits at a
# question or while the plan is written, a second run in the same folder, a failed write,
# flush or rename, a run killed or interrupted at any point of its write, the standard
# streams on table.txt itself, a table.txt that is no file, a link, or held by another
# program. Whatever happens, table.txt holds the old plan or the whole new one.
# Usage: plan_file_test.sh PROGRAM [SHIM]
# SHIM: plan_file_shim, preloaded to pause the program at a point of its write or fail a call.
set -u
program=$(realpath "$1")
shim=${2:+$(realpath -m "$2")}
tests=$(cd "$(dirname "$0")" && pwd)
source "$tests/check.sh"

golden=$tests/golden/two-tablets-one-per-line
typed=$(answers_file --file "$golden/answers")
plan=$golden/table.txt
old_plan="an old plan"
unfinished=.table.txt.taper-unfinished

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
  cat "$typed" >&3
  exec 3>&-
  wait "$pid"
  status=$?
}

one_line() { test "$(wc -l <"$1")" = 1; }
# Nothing of this run's unfinished plans left, here or beside a linked table.txt.
none_left() { ! find . -name '*taper-unfinished' | grep -q .; }

# A second run while the first waits at a question: refused before its first question, with
# one line, and nothing of the first's touched; the first then writes its plan as if alone.
# Whatever became of table.txt meanwhile (the plan goes to what is called table.txt when the
# answers are done, and a file moved aside keeps what it held), the folder is held.
directory_held='^taper: в этом каталоге уже работает taper (или каталог заняла другая программа); дождитесь её завершения$'
for change in none mv rm rename-over symlink held-file-removed; do
  fresh
  echo "$old_plan" >table.txt
  start_waiting
  check "$change: table.txt untouched while the questions are asked" test "$(cat table.txt)" = "$old_plan"
  check "$change: the unfinished plan is the user's alone" test "$(stat -c %a "$unfinished")" = 600
  case $change in
    none) ;;
    held-file-removed) rm "$unfinished" ;;  # the folder itself is held too
    mv) mv table.txt kept.txt ;;
    rm) rm table.txt ;;
    rename-over) sed -i 's/old/old/' table.txt ;;  # an editor's save: a new file renamed over
    symlink) mv table.txt kept.txt && echo "another file" >other.txt && ln -s other.txt table.txt ;;
  esac
  [ -e table.txt ] && cp table.txt before-second || rm -f before-second
  "$program" <"$typed" >out2 2>err2
  check "$change, second run: status 1" test $? = 1
  check "$change, second run: nothing asked" test ! -s out2
  check "$change, second run: one line" one_line err2
  check "$change, second run: says another run works here" grep -q "$directory_held" err2
  if [ -e before-second ]; then
    check "$change, second run: table.txt untouched" cmp -s table.txt before-second
  else
    check "$change, second run: no table.txt made" test ! -e table.txt
  fi
  answer_and_wait
  check "$change: status 0" test "$status" = 0
  check "$change: nothing on standard error" test ! -s err
  check "$change: the plan in table.txt" cmp -s table.txt "$plan"
  check "$change: nothing unfinished left" none_left
  if [ -e kept.txt ]; then
    check "$change: the moved file untouched" test "$(cat kept.txt)" = "$old_plan"
  fi
  if [ "$change" = symlink ]; then
    check "symlink: the link stays a link" test -L table.txt
  fi
  # Once the first has ended, the folder is let go.
  "$program" <"$typed" >/dev/null 2>&1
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
check "directory: nothing unfinished left" none_left

# A write that fails says so in one line, never status 0, and leaves the old plan byte for
# byte: the file-size limit (no SIGXFSZ), a full device, and a long plan on it, which stops
# at the first failed write.
while IFS='|' read -r name setup answers limit; do
  fresh
  eval "$setup"
  [ -e before ] || [ -L table.txt ] || cp table.txt before
  # shellcheck disable=SC2086 # the answers are words, key=value each
  input=$(answers_file $answers)
  (if [ -n "$limit" ]; then ulimit -f "$limit"; fi; "$program" <"$input" >out 2>err)
  status=$?
  check "$name: status 1" test "$status" = 1
  check "$name: one line" one_line err
  check "$name: the line names table.txt, says no plan was written" \
    grep -q '^taper: не удалось записать table.txt: .*; план не записан$' err
  check "$name: nothing unfinished left" none_left
  if [ -e before ]; then  # a device holds nothing to look at
    check "$name: the old plan byte for byte" cmp -s table.txt before
  fi
done <<'CASES'
file-size limit|echo "$old_plan" >table.txt|dose=10 hour=0 cut=0.001 days=36500|100
file-size limit, through a link|mkdir elsewhere; echo "$old_plan" >elsewhere/plan.txt; ln -s elsewhere/plan.txt table.txt; cp table.txt before|dose=10 hour=0 cut=0.001 days=36500|100
full device|ln -s /dev/full table.txt||
full device, long plan|ln -s /dev/full table.txt|dose=10 hour=0 cut=0 days=36500|
CASES

# What the plan replaces keeps its mode, and its owner where the run may set it; a link
# stays a link, its target replaced in the target's own folder.
fresh
echo "$old_plan" >table.txt
chmod 640 table.txt
[ "$(id -u)" = 0 ] && chown 65534:65534 table.txt
"$program" <"$typed" >out 2>err
check "mode: status 0" test $? = 0
check "mode: the plan" cmp -s table.txt "$plan"
check "mode: kept" test "$(stat -c %a table.txt)" = 640
if [ "$(id -u)" = 0 ]; then
  check "owner: kept" test "$(stat -c %u:%g table.txt)" = 65534:65534
fi

fresh
(umask 027 && "$program" <"$typed" >out 2>err)
check "no table.txt before: the mode of any new file" test "$(stat -c %a table.txt)" = 640

# Refused before the first question, not after the answers: what the kernel reaches is no
# file (a pipe behind /dev/stdout), or the unfinished plan's name would be too long.
fresh
ln -s /dev/stdout table.txt
"$program" <"$typed" 2>err | cat >out
check "link to a pipe: refused at once" test ! -s out
check "link to a pipe: says it is no ordinary file" grep -q 'не обычный файл' err
fresh
long=$(printf 'x%.0s' $(seq 245))
ln -s "$long" table.txt
"$program" <"$typed" >out 2>err
check "name too long for the unfinished plan: status 1" test $? = 1
check "name too long for the unfinished plan: nothing asked" test ! -s out

fresh
mkdir elsewhere
echo "$old_plan" >elsewhere/plan.txt
ln -s elsewhere/plan.txt table.txt
"$program" <"$typed" >out 2>err
check "link: status 0" test $? = 0
check "link: still a link" test "$(readlink table.txt)" = elsewhere/plan.txt
check "link: its target holds the plan" cmp -s elsewhere/plan.txt "$plan"
check "link: nothing unfinished left beside it" test -z "$(ls -A elsewhere | grep -v '^plan.txt$')"
check "link: nothing unfinished left here" none_left

# Runs as another user: a folder it may write but not read (mode 0300), where a lock on
# the folder itself cannot be had; a link in a shared sticky folder that belongs to neither
# the user nor the folder's owner, which the kernel would not follow either.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
  chmod 755 "$work"
  fresh
  chown 65534 .
  echo "$old_plan" >table.txt
  chown 65534:65534 table.txt
  chmod 0300 .
  rm -f in && mkfifo in && chown 65534 in
  as_nobody "$program" <in >"$work/out" 2>"$work/err" &
  pid=$!
  exec 3>in
  for _ in $(seq 400); do [ -s "$work/out" ] && break; sleep 0.05; done
  as_nobody "$program" <"$typed" >"$work/out2" 2>"$work/err2"
  check "folder 0300, second run: status 1" test $? = 1
  check "folder 0300, second run: says another run works here" grep -q "$directory_held" "$work/err2"
  cat "$typed" >&3
  exec 3>&-
  wait "$pid"
  check "folder 0300, first run: status 0" test $? = 0
  check "folder 0300, first run: the plan" cmp -s table.txt "$plan"
  chmod 0700 .
  check "folder 0300: nothing unfinished left" none_left

  fresh
  chmod 1777 .
  echo "$old_plan" >target.txt
  ln -s target.txt table.txt
  chown -h 65533 table.txt
  "$program" <"$typed" >out 2>err
  check "sticky folder, a stranger's link: status 1" test $? = 1
  check "sticky folder, a stranger's link: refused in one line" \
    grep -q '^taper: не удалось открыть table.txt для записи: .' err
  check "sticky folder, a stranger's link: the target untouched" test "$(cat target.txt)" = "$old_plan"
  check "sticky folder, a stranger's link: nothing unfinished left" none_left
  chown -h 0 table.txt
  "$program" <"$typed" >out 2>err
  check "sticky folder, one's own link: followed" cmp -s target.txt "$plan"
  # Whatever a stranger's link leads to: a FIFO, a device, a folder.
  rm -f fifo && mkfifo fifo && mkdir -p folder
  loop=""
  if truncate -s 1M disk.img && loop=$(losetup -f --show disk.img 2>/dev/null); then
    printf 'the disk' | dd of="$loop" conv=notrunc status=none
  else
    loop=""
    echo "not checked: a link to a block device (no loop device may be made here)"
  fi
  for target in fifo /dev/null folder $loop; do
    rm -f table.txt
    ln -s "$target" table.txt
    chown -h 65533 table.txt
    "$program" <"$typed" >out 2>err
    check "sticky folder, a stranger's link to $target: status 1" test $? = 1
    check "sticky folder, a stranger's link to $target: refused before any question" test ! -s out
    check "sticky folder, a stranger's link to $target: said" \
      grep -q '^taper: не удалось открыть table.txt для записи: .' err
  done
  if [ -n "$loop" ]; then
    check "sticky folder, a stranger's link to a disk: the disk untouched" \
      test "$(head -c 8 "$loop")" = "the disk"
    losetup -d "$loop"
  fi

  # Another user's table.txt in a sticky folder cannot be renamed over: refused at once.
  rm table.txt
  echo "$old_plan" >table.txt
  chmod 666 table.txt
  as_nobody "$program" <"$typed" >"$work/out" 2>"$work/err"
  check "sticky folder, another's table.txt: status 1" test $? = 1
  check "sticky folder, another's table.txt: nothing asked" test ! -s "$work/out"
  check "sticky folder, another's table.txt: untouched" test "$(cat table.txt)" = "$old_plan"

  # Left by a killed run with a write-only plan's mode: the next run removes it all the same.
  fresh
  chown 65534 .
  printf 'part of a plan' >"$unfinished"
  chmod 200 "$unfinished"
  chown 65534 "$unfinished"
  as_nobody "$program" <"$typed" >"$work/out" 2>"$work/err"
  check "unreadable file left behind: the next run goes ahead" test $? = 0
  check "unreadable file left behind: removed" none_left

  # Root follows only root's links, or links in root's folders: in a folder of nobody's, a link
  # of nobody's to a file of root's is refused before the first question, saying whose it is,
  # and one put there while the questions wait is refused after them; the file stays as it was.
  foreign_link="в пути к table.txt есть символическая ссылка table.txt, принадлежащая пользователю nobody: taper, запущенный от имени root, переходит только по ссылкам, которые принадлежат root или лежат в каталогах, принадлежащих root, куда никто другой не может писать; удалите ссылку или запустите taper от имени этого пользователя"
  for when in before waiting; do
    fresh
    printf 'root only\n' >"$work/important.conf"
    chmod 600 "$work/important.conf"
    chown 65534 .
    if [ "$when" = before ]; then
      ln -s "$work/important.conf" table.txt && chown -h 65534 table.txt
      "$program" <"$typed" >out 2>err
      status=$?
      check "root, another's link: nothing asked" test ! -s out
    else
      echo "$old_plan" >table.txt
      start_waiting
      rm table.txt && ln -s "$work/important.conf" table.txt && chown -h 65534 table.txt
      answer_and_wait
    fi
    check "root, another's link ($when): status 1" test "$status" = 1
    check "root, another's link ($when): one line" one_line err
    check "root, another's link ($when): says whose link it is" grep -qF "$foreign_link" err
    check "root, another's link ($when): its target untouched" test "$(cat "$work/important.conf")" = "root only"
    check "root, another's link ($when): nothing unfinished left" none_left
  done
  # Root's own link there, and nobody's link in a folder of root's that no one else may write,
  # are followed; nobody's link in a folder of root's that others may write is not.
  for owner in root-link root-folder root-folder-0777 root-folder-2775; do
    fresh
    echo "$old_plan" >"$work/target.txt"
    ln -s "$work/target.txt" table.txt
    case $owner in
      root-link) chown 65534 . ;;
      root-folder) chown -h 65534 table.txt ;;
      root-folder-0777) chown -h 65534 table.txt && chmod 0777 . ;;
      root-folder-2775) chown -h 65534 table.txt && chmod 2775 . ;;
    esac
    "$program" <"$typed" >out 2>err
    status=$?
    chmod 0755 .
    if [ "$owner" = root-link ] || [ "$owner" = root-folder ]; then
      check "root, $owner: status 0" test "$status" = 0
      check "root, $owner: the link's target holds the plan" cmp -s "$work/target.txt" "$plan"
    else
      check "root, $owner: status 1" test "$status" = 1
      check "root, $owner: says whose link it is" grep -qF "$foreign_link" err
      check "root, $owner: the link's target untouched" test "$(cat "$work/target.txt")" = "$old_plan"
    fi
  done
else
  echo "skipped: runs as another user (not root)"
fi

# An append-only or immutable table.txt (chattr +a, +i): nothing may replace it, which is
# said before the first question.
for flag in a i; do
  fresh
  echo "$old_plan" >table.txt
  if ! chattr +$flag table.txt 2>/dev/null; then
    echo "not checked: chattr +$flag (not root, or this file system keeps no such flag)"
    continue
  fi
  "$program" <"$typed" >out 2>err
  check "chattr +$flag: status 1" test $? = 1
  check "chattr +$flag: nothing asked" test ! -s out
  check "chattr +$flag: said" grep -qx 'taper: table.txt защищён от изменений .*' err
  chattr -$flag table.txt
  check "chattr +$flag: the old plan" test "$(cat table.txt)" = "$old_plan"
  check "chattr +$flag: nothing unfinished left" none_left
done

# Standard output or standard error into table.txt itself: refused before any question.
fresh
"$program" <"$typed" >table.txt 2>err
check "output into table.txt: status 1" test $? = 1
check "output into table.txt: one line" one_line err
check "output into table.txt: no question in it" test ! -s table.txt

fresh
echo "$old_plan" >table.txt
"$program" <"$typed" >>table.txt 2>err
check "output appended to table.txt: status 1" test $? = 1
check "output appended to table.txt: the old plan untouched" test "$(cat table.txt)" = "$old_plan"

# Standard error into table.txt: the refusal goes to standard output instead, or nowhere
# when that goes there too; the old plan stays byte for byte.
for streams in errors both; do
  fresh
  printf 'an old plan\r\n' >table.txt
  cp table.txt before
  case $streams in
    errors) "$program" <"$typed" >out 2>>table.txt ;;
    both) "$program" <"$typed" >>table.txt 2>&1 ;;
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
cp "$typed" table.txt
"$program" <table.txt >out 2>err
check "input from table.txt: status 1" test $? = 1
check "input from table.txt: nothing asked" test ! -s out
check "input from table.txt: one line" one_line err
check "input from table.txt: says so" \
  grep -q '^taper: ответы читаются из самого table.txt; подайте их из другого файла$' err
check "input from table.txt: untouched" cmp -s table.txt "$typed"

# A FIFO: refused at once, never waited on (the timeout only catches a hang).
fresh
mkfifo table.txt
timeout 60 "$program" <"$typed" >out 2>err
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
"$program" <"$typed" >out 2>err
check "foreign lock: status 1" test $? = 1
check "foreign lock: one line" one_line err
check "foreign lock: says another program holds it" grep -q 'занят другой программой (возможно, другим запуском taper)' err
exec 6>&-
check "foreign lock: the old plan untouched" test "$(cat table.txt)" = "$old_plan"

# What only a preloaded shim can bring about on cue: the program paused at a point of its
# write of a large plan, a failing flush or rename, memory gone once the plan is in place.
if [ -z "$shim" ]; then
  report_checks
  exit
elif [ ! -f "$shim" ]; then
  echo "skipped: the plan being written (the preloaded shim is not built: only the program was)"
  report_checks
  exit
fi
large=$(answers_file dose=720 hour=0 cut=0 days=200)  # 9 MB, and so written in many pieces
fresh
"$program" <"$large" >/dev/null 2>&1
mv table.txt "$work/large-plan"

# Starts a large plan that pauses itself at `point` (see the shim), and waits until it has.
start_paused() {
  # With the signals at their defaults, which a script's background job would ignore.
  TAPER_SHIM=pause-$1 LD_PRELOAD=$shim env --default-signal=INT,TERM,HUP,QUIT \
    "$program" <"$large" >out 2>err &
  pid=$!
  # Ten seconds at most, and not a moment once the program has ended instead.
  for _ in $(seq 200); do
    [ "$(sed 's/.*) \(.\).*/\1/' "/proc/$pid/stat" 2>/dev/null)" = T ] && return
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the program ended before it paused at $1: $(head -c 300 err)"
      return
    fi
    sleep 0.05
  done
  echo "the program never paused at $1 (10 s)"
}

# Killed at any point of its write, with an old plan and without: table.txt is the old plan
# byte for byte (or still missing) until the plan is in place, and the whole new one after;
# the next run removes what the killed one left.
for point in write-1 write-60 flush rename renamed; do
  for before in old none; do
    name="killed at $point ($before)"
    fresh
    [ "$before" = old ] && printf 'an old plan\r\n' >table.txt && cp table.txt before
    start_paused "$point"
    kill -KILL "$pid"
    wait "$pid"
    check "$name: ended by the kill" test $? = 137
    if [ "$point" = renamed ]; then
      check "$name: the whole new plan" cmp -s table.txt "$work/large-plan"
    elif [ "$before" = old ]; then
      check "$name: the old plan byte for byte" cmp -s table.txt before
    else
      check "$name: still no table.txt" test ! -e table.txt
    fi
    "$program" <"$typed" >out 2>err
    check "$name: the next run goes ahead" test $? = 0
    check "$name: the next run's plan" cmp -s table.txt "$plan"
    check "$name: nothing unfinished left after the next run" none_left
  done
done

# A signal while the plan is written: the unfinished plan is removed, the old one stays, and
# the run ends as the signal ends it. Ctrl+C, kill, a closed terminal, Ctrl+\, and one of a
# script's own.
for signal in INT TERM HUP QUIT USR1 PWR RTMIN; do
  fresh
  echo "$old_plan" >table.txt
  start_paused write-1
  kill -"$signal" "$pid"
  kill -CONT "$pid"
  wait "$pid"
  status=$?
  check "$signal during the write: ended by it ($status)" test "$status" = $((128 + $(kill -l "$signal")))
  check "$signal during the write: the old plan" test "$(cat table.txt)" = "$old_plan"
  check "$signal during the write: nothing unfinished left" none_left
done

# Right before the rename: the whole unfinished plan is removed all the same.
fresh
echo "$old_plan" >table.txt
start_paused rename
kill -TERM "$pid"
kill -CONT "$pid"
wait "$pid"
check "TERM right before the rename: ended by it" test $? = 143
check "TERM right before the rename: the old plan" test "$(cat table.txt)" = "$old_plan"
check "TERM right before the rename: nothing unfinished left" none_left

# Names changed while the plan is written. table.txt moved, or saved over by an editor: the
# plan still goes to the name, and what was moved keeps what it held. The unfinished plan
# moved away: it is not this run's to put in place any more, and the run says so.
for change in mv saved-over unfinished-moved; do
  fresh
  echo "$old_plan" >table.txt
  start_paused write-1
  case $change in
    mv) mv table.txt moved.txt ;;
    saved-over) echo "an edited plan" >new.txt && mv new.txt table.txt ;;
    unfinished-moved) mv "$unfinished" moved.txt ;;
  esac
  kill -CONT "$pid"
  wait "$pid"
  status=$?
  if [ "$change" = unfinished-moved ]; then
    check "$change during the write: status 1" test "$status" = 1
    check "$change during the write: one line, no plan" grep -q '; план не записан$' err
    check "$change during the write: the old plan" test "$(cat table.txt)" = "$old_plan"
  else
    check "$change during the write: status 0" test "$status" = 0
    check "$change during the write: the plan under the name" cmp -s table.txt "$work/large-plan"
  fi
  [ "$change" = mv ] && check "mv during the write: the moved file untouched" \
    test "$(cat moved.txt)" = "$old_plan"
  check "$change during the write: nothing unfinished left" none_left
done

# As root, a link of another user's put on the way while the plan is written: refused just
# before the plan would be put in place, the file it leads to untouched.
if [ "$(id -u)" = 0 ]; then
  fresh
  printf 'root only\n' >"$work/important.conf"
  chown 65534 .
  echo "$old_plan" >table.txt
  start_paused write-1
  rm table.txt && ln -s "$work/important.conf" table.txt && chown -h 65534 table.txt
  kill -CONT "$pid"
  wait "$pid"
  check "root, another's link during the write: status 1" test $? = 1
  check "root, another's link during the write: says so, no plan" \
    grep -q 'ссылка table.txt, принадлежащая пользователю nobody: .*; план не записан, table.txt не изменён$' err
  check "root, another's link during the write: its target untouched" \
    test "$(cat "$work/important.conf")" = "root only"
  check "root, another's link during the write: nothing unfinished left" none_left
fi

# A flush to the disk or a rename that fails: one line, no plan claimed, the old plan byte
# for byte (or still none), nothing unfinished left.
for call in flush rename; do
  for before in old none; do
    fresh
    [ "$before" = old ] && printf 'an old plan\r\n' >table.txt && cp table.txt before
    TAPER_SHIM=fail-$call LD_PRELOAD=$shim "$program" <"$typed" >out 2>err
    check "failing $call ($before): status 1" test $? = 1
    check "failing $call ($before): one line" one_line err
    check "failing $call ($before): says no plan was written" \
      grep -q '^taper: не удалось записать table.txt: .*; план не записан$' err
    if [ "$before" = old ]; then
      check "failing $call: the old plan byte for byte" cmp -s table.txt before
    else
      check "failing $call: still no table.txt" test ! -e table.txt
    fi
    check "failing $call ($before): nothing unfinished left" none_left
  done
done

# Memory gone once the plan is whole: the plan stands, with status 0, and the note on it is
# shortened, not turned into a failure.
for case in two-tablets-one-per-line dose-grows-past-limit; do
  fresh
  TAPER_SHIM=memory LD_PRELOAD=$shim "$program" <"$(answers_file --file "$tests/golden/$case/answers")" >out 2>err
  check "no memory after the plan ($case): status 0" test $? = 0
  check "no memory after the plan ($case): the plan" cmp -s table.txt "$tests/golden/$case/table.txt"
done
check "no memory after the plan: the short note" test "$(cat err)" = "taper: план обрезан"

# A folder marked append-only or immutable (where the file system and the user may mark it):
# refused before the first question, said as such, nothing left; once unmarked, the run works.
for flag in a i; do
  fresh
  echo "$old_plan" >table.txt
  if chattr +$flag . 2>/dev/null; then
    "$program" <"$typed" >"$work/out" 2>"$work/err"
    status=$?
    left=$(ls -A)
    chattr -$flag .
    check "a folder chattr +$flag: status 1" test "$status" = 1
    check "a folder chattr +$flag: nothing asked" test ! -s "$work/out"
    check "a folder chattr +$flag: said" test "$(cat "$work/err")" = "taper: каталог с table.txt защищён от изменений (атрибут «только добавление» или «неизменяемый», chattr +a или +i): заменить в нём table.txt нельзя; снимите защиту с каталога, чтобы записать новый план"
    check "a folder chattr +$flag: nothing left, the old plan" test "$left" = table.txt -a "$(cat table.txt)" = "$old_plan"
    "$program" <"$typed" >"$work/out" 2>"$work/err"
    check "a folder chattr -$flag again: the plan" cmp -s table.txt "$plan"
  else
    echo "not checked: a folder chattr +$flag (not here: the file system or the user cannot mark it)"
  fi
done

# A folder marked append-only while the questions wait: the run that then ends without a plan
# cannot remove its unfinished file, and says where it is and why; the next run, once the mark
# is gone, removes it.
fresh
echo "$old_plan" >table.txt
start_waiting
if chattr +a . 2>/dev/null; then
  exec 3>&-
  wait "$pid"
  status=$?
  chattr -a .
  check "unfinished file not removable: status 1" test "$status" = 1
  check "unfinished file not removable: says where and why" grep -qx \
    "taper: не удалось удалить временный файл .table.txt.taper-unfinished: .*; удалите его сами" err
  check "unfinished file not removable: the old plan" test "$(cat table.txt)" = "$old_plan"
  "$program" <"$typed" >out 2>err
  check "unfinished file not removable: the next run, the plan" cmp -s table.txt "$plan"
  check "unfinished file not removable: then nothing left" none_left
else
  exec 3>&-
  wait "$pid"
  echo "not checked: a file left unremovable (the folder cannot be marked here)"
fi

# Where the unfinished plan is kept, a thing no run leaves (a FIFO, a folder): refused before
# the first question, said plainly, and left as it is.
for kind in fifo folder; do
  fresh
  echo "$old_plan" >table.txt
  if [ "$kind" = fifo ]; then mkfifo .table.txt.taper-unfinished; else mkdir .table.txt.taper-unfinished; fi
  "$program" <"$typed" >out 2>err
  check "a $kind as the unfinished plan: status 1" test $? = 1
  check "a $kind as the unfinished plan: nothing asked" test ! -s out
  check "a $kind as the unfinished plan: said" test "$(cat err)" = "taper: в каталоге есть .table.txt.taper-unfinished — не файл, а канал, сокет, устройство или каталог; программа taper такого не оставляет. Удалите его, чтобы записать план"
  check "a $kind as the unfinished plan: left as it is" test -e .table.txt.taper-unfinished
  check "a $kind as the unfinished plan: the old plan" test "$(cat table.txt)" = "$old_plan"
done

report_checks
