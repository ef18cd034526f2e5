# Shared by the benchmark scripts: wall times, medians, the long and short plans. Source it.
# Times from bash itself: a forked `date` would add its own start-up to both sides.
ns() { local t=${1/[.,]/}; echo $((10#$t * 1000)); }
elapsed_ns() {  # elapsed_ns COMMAND...: runs it, prints its wall time in nanoseconds
  local t0=$EPOCHREALTIME
  "$@"
  local t1=$EPOCHREALTIME
  echo $(($(ns "$t1") - $(ns "$t0")))
}
# plan_inputs ANSWERS PROGRAM...: long.in holds the answers (key=value words over the tests'
# usual plan, rendered by $answers_tool, the built taper_answers), short.in their 1-day
# version, and reference.txt the long plan as PROGRAM writes it.
plan_inputs() {
  local answers=$1
  shift
  # shellcheck disable=SC2086 # the answers are words, key=value each
  "$answers_tool" $answers >long.in
  # shellcheck disable=SC2086
  "$answers_tool" $answers days=1 >short.in
  "$@" <long.in >/dev/null
  cp table.txt reference.txt
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
