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

# best <label> <command...>: the least seconds and the least kilobytes of
# ${rounds:-1} runs (others' work on the machine only adds to them), as
# measure prints them, or "failed".
best() {
  local label=$1 result all=""; shift
  if [ "${rounds:-1}" -le 1 ]; then measure "$label" "$@"; return; fi
  for _ in $(seq "$rounds"); do
    result=$(measure "$label" "$@")
    if [ "$result" = failed ]; then echo failed; return; fi
    all="$all$result"$'\n'
  done
  printf "%s" "$all" | awk 'NR == 1 || $1 < s {s = $1} NR == 1 || $3 < k {k = $3} END {printf "%.2f s %d KB\n", s, k}'
}

# row <label> <command...>: the best of the rounds, shown with its label on
# descriptor 3 (the bench's own output; open it with `exec 3>&1`) and
# printed alone for the caller to keep for its ratios.
row() {
  local label=$1 result; shift
  result=$(best "$label" "$@")
  printf "%-22s %s\n" "$label" "$result" >&3
  echo "$result"
}
