#!/usr/bin/env bash
# Times the DWG copy of a large DXF drawing against its SVG conversion, the
# road the copy should come near: wall seconds and peak memory (KB) of each.
# The drawing (1,000,000 entities by default: lines, circles, texts,
# polylines and block references on 50 layers) is made with ezdxf by
# make_large_dxf.py into a temporary folder, unless one is given.
#
#   bash bench/copy_road.sh [build folder] [entity count | drawing.dxf]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
what=${2:-1000000}
vt=$build/vt2020
if [ ! -x "$vt" ]; then echo "no $vt: build first" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -f "$what" ]; then
  drawing=$what
else
  drawing=$work/large.dxf
  /usr/bin/python3 bench/make_large_dxf.py "$drawing" "$what" || { echo "ezdxf could not make the drawing" >&2; exit 1; }
fi

. bench/measure.sh

mkdir -p "$work/svg" "$work/dwg"
printf "%-28s %12s | %-18s | %-18s\n" drawing KB svg dwg-copy
printf "%-28s %12d | %-18s | %-18s\n" "$(basename "$drawing")" $(($(stat -c %s "$drawing") / 1024)) \
  "$(measure svg "$vt" "$drawing" "$work/svg/out.svg" -F=SVG -QUIET)" \
  "$(measure dwg "$vt" "$drawing" "$work/dwg/out.dwg" -F=DWG -QUIET)"
