# Sourced by the shell benches: measure <label> <command...> runs the command
# and prints its wall seconds and peak memory ("12.3 s 45678 KB"), or
# "failed". The timing goes to $work/<label>.time ($work: the bench's
# temporary folder).
measure() {
  local label=$1; shift
  if /usr/bin/time -o "$work/$label.time" -f "%e s %M KB" "$@" >/dev/null 2>&1; then
    tail -1 "$work/$label.time"
  else
    echo "failed"
  fi
}
