#!/usr/bin/env bash
# Times the V8 road on a large drawing and on one of half its size, both
# written by the DGN library's own writer (bench_make_large_v8: cells of
# lines, line strings, arcs, shapes and texts on eight levels). Each
# conversion's wall seconds and peak memory (to SVG, and to extents), then
# the aims: the half drawing in half the time within a fifth (a ratio of
# 0.4 to 0.6) and the whole one in at most six times its size in memory,
# each said met or not. With rounds above 1 each conversion's best time and
# lowest peak count (others' work on the machine only adds to them).
#
#   bash bench/dgn_v8_road.sh [build folder] [megabytes] [rounds]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
megabytes=${2:-100}
rounds=${3:-1}
vt=$build/vt2020
make=$build/bench/bench_make_large_v8
for tool in "$vt" "$make"; do
  if [ ! -x "$tool" ]; then echo "no $tool: build first" >&2; exit 1; fi
done
case "$megabytes$rounds" in *[!0-9]*) echo "megabytes and rounds are whole numbers" >&2; exit 1 ;; esac
if [ "$megabytes" -lt 2 ] || [ "$rounds" -lt 1 ]; then echo "megabytes from 2, rounds from 1" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

half=$((megabytes / 2))
whole_dgn=$work/whole.dgn
half_dgn=$work/half.dgn
"$make" "$whole_dgn" "$megabytes" || { echo "could not make the $megabytes MB drawing" >&2; exit 1; }
"$make" "$half_dgn" "$half" || { echo "could not make the $half MB drawing" >&2; exit 1; }

. bench/measure.sh

exec 3>&1
whole_size=$(stat -c %s "$whole_dgn")
half_size=$(stat -c %s "$half_dgn")
printf "%-22s %s\n" "drawings" "whole $((whole_size / 1000)) KB, half $((half_size / 1000)) KB (size ratio $(echo "$half_size $whole_size" | awk '{printf "%.3f", $1 / $2}'))"
whole_svg=$(row "whole -> SVG" "$vt" "$whole_dgn" "$work/whole.svg" -F=SVG -QUIET)
half_svg=$(row "half -> SVG" "$vt" "$half_dgn" "$work/half.svg" -F=SVG -QUIET)
rm -f "$work/whole.svg" "$work/half.svg"
whole_ext=$(row "whole -> extents" "$vt" "$whole_dgn" "$work/whole.ext" -F=EXT -EXT -QUIET)
half_ext=$(row "half -> extents" "$vt" "$half_dgn" "$work/half.ext" -F=EXT -EXT -QUIET)

# "12.3 s 45678 KB" -> seconds, kilobytes
secs() { echo "$1" | awk '{print $1}'; }
kb() { echo "$1" | awk '{print $3}'; }
for r in "$whole_svg" "$half_svg" "$whole_ext" "$half_ext"; do
  if [ "$r" = failed ]; then echo "a conversion failed: no ratios" >&2; exit 1; fi
done
verdict() { if [ "$(echo "$1" | awk "{print ($2) ? 1 : 0}")" = 1 ]; then echo met; else echo "not met"; fi; }
time_ratio() { echo "$(secs "$1") $(secs "$2")" | awk '{printf "%.2f", $1 / ($2 > 0 ? $2 : 0.01)}'; }
memory_ratio() { echo "$(kb "$1") $whole_size" | awk '{printf "%.2f", $1 * 1024 / $2}'; }
for road in SVG extents; do
  if [ $road = SVG ]; then w=$whole_svg h=$half_svg; else w=$whole_ext h=$half_ext; fi
  t=$(time_ratio "$h" "$w")
  m=$(memory_ratio "$w")
  printf "%-8s half/whole time: %s (aim 0.4 to 0.6: %s); whole peak memory/size: %s (aim <= 6: %s)\n" \
    "$road" "$t" "$(verdict "$t" '$1 >= 0.4 && $1 <= 0.6')" "$m" "$(verdict "$m" '$1 <= 6')"
done
