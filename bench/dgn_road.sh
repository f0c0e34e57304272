#!/usr/bin/env bash
# Times the DGN road against the DXF road on one drawing. The drawing
# (200,000 entities by default: lines, circles, texts, polylines and arcs
# on 60 layers) is made with ezdxf by make_large_dxf.py, and a V7 design
# file of the same content by GDAL (ogr2ogr -f DGN). Each road's wall
# seconds and peak memory, their ratios, and the import's rate; then the
# aims (V7 within twice the DXF road's time and memory; the import at
# 200,000 entities a second or more), each said met or not. GDAL writes
# every circle and arc as line strings, so the V7 file holds far more
# vertices than the DXF; GDAL's own DXF of the V7 file, converted too,
# shows what the same content costs on the DXF road.
#
#   bash bench/dgn_road.sh [build folder] [entity count]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
count=${2:-200000}
vt=$build/vt2020
if [ ! -x "$vt" ]; then echo "no $vt: build first" >&2; exit 1; fi
if ! command -v ogr2ogr >/dev/null; then echo "ogr2ogr (GDAL) is not installed" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dxf=$work/road.dxf
dgn=$work/road.dgn
/usr/bin/python3 bench/make_large_dxf.py "$dxf" "$count" road || { echo "ezdxf could not make the drawing" >&2; exit 1; }
ogr2ogr -f DGN "$dgn" "$dxf" 2>/dev/null
if [ ! -s "$dgn" ]; then echo "ogr2ogr could not write the V7 drawing" >&2; exit 1; fi

. bench/measure.sh

# The table goes to the bench's own output while each row's figures are
# taken for the ratios.
exec 3>&1
printf "%-22s %s\n" "drawing" "$count entities: DXF $(($(stat -c %s "$dxf") / 1024)) KB, V7 $(($(stat -c %s "$dgn") / 1024)) KB"
dxf_svg=$(row "DXF -> SVG" "$vt" "$dxf" "$work/dxf.svg" -F=SVG -QUIET)
dgn_svg=$(row "V7 -> SVG" "$vt" "$dgn" "$work/dgn.svg" -F=SVG -QUIET)
dgn_ext=$(row "V7 -> extents" "$vt" "$dgn" "$work/dgn.ext" -F=EXT -EXT -QUIET)
ogr_dxf=$(row "ogr2ogr V7 -> DXF" ogr2ogr -f DXF "$work/ogr.dxf" "$dgn")
same_svg=$(row "its DXF -> SVG" "$vt" "$work/ogr.dxf" "$work/ogr.svg" -F=SVG -QUIET)

# "12.3 s 45678 KB" -> seconds, kilobytes
secs() { echo "$1" | awk '{print $1}'; }
kb() { echo "$1" | awk '{print $3}'; }
for r in "$dxf_svg" "$dgn_svg"; do
  if [ "$r" = failed ]; then echo "a road failed: no ratios" >&2; exit 1; fi
done
time_ratio=$(echo "$(secs "$dgn_svg") $(secs "$dxf_svg")" | awk '{printf "%.2f", $1 / ($2 > 0 ? $2 : 0.01)}')
memory_ratio=$(echo "$(kb "$dgn_svg") $(kb "$dxf_svg")" | awk '{printf "%.2f", $1 / ($2 > 0 ? $2 : 1)}')
rate=$(echo "$count $(secs "$dgn_svg")" | awk '{printf "%d", $1 / ($2 > 0 ? $2 : 0.01)}')
verdict() { if [ "$(echo "$1" | awk "{print (\$1 $2) ? 1 : 0}")" = 1 ]; then echo met; else echo "not met"; fi; }
echo "V7/DXF time ratio:   $time_ratio (aim <= 2: $(verdict "$time_ratio" "<= 2"))"
echo "V7/DXF memory ratio: $memory_ratio (aim <= 2: $(verdict "$memory_ratio" "<= 2"))"
if [ "$same_svg" != failed ]; then
  echo "V7/same content as DXF: time $(echo "$(secs "$dgn_svg") $(secs "$same_svg")" | awk '{printf "%.2f", $1 / ($2 > 0 ? $2 : 0.01)}'), memory $(echo "$(kb "$dgn_svg") $(kb "$same_svg")" | awk '{printf "%.2f", $1 / ($2 > 0 ? $2 : 1)}')"
fi
echo "V7 road rate:        $rate entities/s, whole run (aim for the import alone >= 200000: $(verdict "$rate" ">= 200000"))"
