#!/usr/bin/env bash
# Times the conversion of the largest test drawings against other programs on
# the same files in the same run: vt2020 to SVG and PDF, a plain copy of the
# input (the floor), ezdxf's drawing add-on (PNG through matplotlib) and
# LibreCAD's dxf2pdf. Prints wall seconds and peak memory (KB) per file.
#
#   bash bench/convert_compare.sh [build folder] [number of drawings]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
count=${2:-5}
data=../shared/testdata/dxf
vt=$build/vt2020
if [ ! -x "$vt" ]; then echo "no $vt: build first" >&2; exit 1; fi
if [ ! -d "$data" ]; then echo "no test data at $data" >&2; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. bench/measure.sh

have_ezdxf=0; /usr/bin/python3 -c "import ezdxf, matplotlib" 2>/dev/null && have_ezdxf=1
have_librecad=0; command -v librecad >/dev/null && have_librecad=1

printf "%-44s %9s | %-14s | %-14s | %-14s | %-14s | %-14s\n" file KB copy vt2020-svg vt2020-pdf ezdxf-draw librecad-pdf
find "$data" -name '*.dxf' -printf '%s %p\n' | sort -rn | head -n "$count" | while read -r size file; do
  copy=$(measure copy cp "$file" "$work/copy.dxf")
  svg=$(measure svg "$vt" "$file" "$work/out.svg" -F=SVG -QUIET)
  pdf=$(measure pdf "$vt" "$file" "$work/out.pdf" -F=PDF -QUIET)
  ez="n/a"; lc="n/a"
  [ $have_ezdxf = 1 ] && ez=$(measure ezdxf /usr/bin/python3 -m ezdxf draw -o "$work/ez.png" "$file")
  [ $have_librecad = 1 ] && lc=$(QT_QPA_PLATFORM=offscreen measure librecad librecad dxf2pdf -o "$work/lc.pdf" "$file")
  printf "%-44s %9d | %-14s | %-14s | %-14s | %-14s | %-14s\n" "${file#$data/}" $((size / 1024)) "$copy" "$svg" "$pdf" "$ez" "$lc"
done
