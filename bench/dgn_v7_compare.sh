#!/usr/bin/env bash
# Times each V7 design file of the test data against an outside reader in
# the same run: GDAL's ogr2ogr to DXF and the whole vt2020 to SVG, median of
# three runs each, wall seconds per file, then the totals and their ratio
# (ogr2ogr / vt2020; the aim is 2 or more).
#
#   bash bench/dgn_v7_compare.sh [build folder] [runs]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
data=../shared/testdata/dgn/v7
vt=$build/vt2020
if [ ! -x "$vt" ]; then echo "no $vt: build first" >&2; exit 1; fi
if [ ! -d "$data" ]; then echo "no test data at $data" >&2; exit 1; fi
if ! command -v ogr2ogr >/dev/null; then echo "ogr2ogr (GDAL) is not installed" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median wall seconds of $runs runs of a command, or "failed".
median() {
  local times=() i
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out"; mkdir -p "$work/out"
    if ! /usr/bin/time -o "$work/time" -f "%e" "$@" >/dev/null 2>&1; then echo failed; return; fi
    times+=("$(tail -1 "$work/time")")
  done
  printf "%s\n" "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

printf "%-40s %9s | %10s | %10s\n" file KB ogr2ogr vt2020
total_ogr=0; total_vt=0; failed=0
while read -r size file; do
  name=${file#$data/}
  ogr=$(median ogr2ogr -f DXF "$work/out/ogr.dxf" "$file")
  vts=$(median "$vt" "$file" "$work/out/out.svg" -F=SVG -QUIET)
  printf "%-40s %9d | %10s | %10s\n" "$name" $((size / 1024)) "$ogr" "$vts"
  if [ "$ogr" = failed ] || [ "$vts" = failed ]; then failed=$((failed + 1)); continue; fi
  total_ogr=$(echo "$total_ogr + $ogr" | bc)
  total_vt=$(echo "$total_vt + $vts" | bc)
done < <(find "$data" -name '*.dgn' -printf '%s %p\n' | sort -k2)
echo "total ogr2ogr $total_ogr s, vt2020 $total_vt s, $failed file(s) failed"
if [ "$(echo "$total_vt > 0" | bc)" = 1 ]; then
  echo "ratio ogr2ogr / vt2020: $(echo "scale=2; $total_ogr / $total_vt" | bc)"
fi
