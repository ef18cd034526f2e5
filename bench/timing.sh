# Shared by the benchmark scripts: wall times, medians, the long and short plans. Source it.
# Times from bash itself: a forked `date` would add its own start-up to both sides.
ns() { local t=${1/[.,]/}; echo $((10#$t * 1000)); }
elapsed_ns() {  # elapsed_ns COMMAND...: runs it, prints its wall time in nanoseconds
  local t0=$EPOCHREALTIME
  "$@"
  local t1=$EPOCHREALTIME
  echo $(($(ns "$t1") - $(ns "$t0")))
}
# plan_inputs ANSWERS PROGRAM...: long.in holds the answers, short.in their 1-day version,
# and reference.txt the long plan as PROGRAM writes it.
plan_inputs() {
  local answers=$1
  shift
  printf '%s\n' "$answers" >long.in
  printf '%s\n' "${answers% *} 1" >short.in
  "$@" <long.in >/dev/null
  cp table.txt reference.txt
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
