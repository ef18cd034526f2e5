# Shared by the benchmark scripts: wall times and medians. Source it.
# Times from bash itself: a forked `date` would add its own start-up to both sides.
ns() { local t=${1/[.,]/}; echo $((10#$t * 1000)); }
elapsed_ns() {  # elapsed_ns COMMAND...: runs it, prints its wall time in nanoseconds
  local t0=$EPOCHREALTIME
  "$@"
  local t1=$EPOCHREALTIME
  echo $(($(ns "$t1") - $(ns "$t0")))
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
