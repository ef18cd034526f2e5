# Shared by the shell tests: a scratch directory and a tally of named checks.
# Source it, call `check NAME COMMAND...` for each check, and end with `report_checks`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0
failures=0

check() {  # check NAME COMMAND...: passes when the command succeeds
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAILED: $name"
    failures=$((failures + 1))
  fi
}

report_checks() {  # the closing line, and the script's status
  echo "$passes passed, $failures failed"
  test "$failures" = 0
}

# same_bytes ACTUAL EXPECTED CODEPAGE: passes when the files hold the same bytes; otherwise
# shows the first lines where they differ, both converted from CODEPAGE to UTF-8.
same_bytes() {
  cmp -s "$1" "$2" && return 0
  diff -u --label expected --label actual <(iconv -f "$3" -t UTF-8 "$2") \
    <(iconv -f "$3" -t UTF-8 "$1") | head -n 20
  return 1
}

# cp866_of FILE: the expected console bytes, code page 866, of a console text kept in UTF-8.
cp866_of() {
  local out
  out=$work/expected-console.$RANDOM
  iconv -f UTF-8 -t CP866 "$1" >"$out" || echo "cannot convert $1 to code page 866" >&2
  echo "$out"
}

# answers_file [--one-line] [--file F] [KEY=VALUE...]: a file of answers as the program reads
# them, by question key over the usual plan (tests/default_answers.txt), rendered by the
# question table's own order ($TAPER_ANSWERS, the built taper_answers); prints its path.
answers_file() {
  local out
  out=$work/answers.$RANDOM$RANDOM
  # Called as $(answers_file ...): the script itself is ended, not only the subshell.
  if [ -z "${TAPER_ANSWERS:-}" ] || ! "$TAPER_ANSWERS" "$@" >"$out"; then
    echo "FAILED: the answers $* (TAPER_ANSWERS, the built taper_answers, set by ctest)" >&2
    kill -TERM $$
    exit 2
  fi
  echo "$out"
}
