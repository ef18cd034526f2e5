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
