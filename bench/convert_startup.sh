#!/usr/bin/env bash
# What a run costs before it converts anything: the libraries the program
# starts with, its peak resident memory and its CPU time, for a run that
# stops at an unreadable input. Then the same for a small drawing to SVG and
# to PNG (which opens the image library on its first use).
#
#   bash bench/convert_startup.sh [build folder]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
vt=$(realpath "$build/vt2020")
if [ ! -x "$vt" ]; then echo "no $vt: build first" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "AC1015 not a drawing" > "$work/plan.dwg"

run() { # label, arguments...: libraries, best peak KB of 5 runs, mean CPU ms of 10 runs
  local label=$1; shift
  local libs best=999999 kb cpu
  libs=$(LD_DEBUG=files "$vt" "$@" 2>&1 >/dev/null | grep -c 'file=.*generating link map')
  for _ in 1 2 3 4 5; do
    kb=$(/usr/bin/time -f "%M" "$vt" "$@" 2>&1 >/dev/null | tail -1)
    [ "$kb" -lt "$best" ] && best=$kb
  done
  cpu=$(perf stat -r 10 -x, -e task-clock "$vt" "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {printf "%.1f", $1}')
  printf "%-28s %5s libraries %8s KB peak %8s ms CPU\n" "$label" "$libs" "$best" "${cpu:-n/a}"
}

run "nothing converted" "$work/plan.dwg" "$work/out.svg" -QUIET
run "sample.dxf to SVG" examples/sample.dxf "$work/sample.svg" -F=SVG -QUIET
run "sample.dxf to PNG" examples/sample.dxf "$work/sample.png" -F=PNG -QUIET
