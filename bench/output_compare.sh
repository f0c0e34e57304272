#!/bin/sh
# Compares the files two builds of bench_output_devices write for the same
# scenes: every device, sorted and random layers, with and without true
# colours. A change meant to make writing faster must leave every byte as it
# was; the only differences allowed are the random number of the SVG root id
# and the time in the PDF's creation date, which are blanked on both sides
# before comparing. PDFs are compared with their streams inflated (qpdf), so
# that a change of how content is compressed counts only when what it holds
# changes.
#
#   bench/output_compare.sh BEFORE_BENCH AFTER_BENCH [N=20000]
#
# BEFORE_BENCH is a copy of the program built before the change. Exit status
# 0 when every file matches, 1 when one differs or a run fails, 2 on bad use.
set -u
if [ $# -lt 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $0 BEFORE_BENCH AFTER_BENCH [N]" >&2
  exit 2
fi
before=$1
after=$2
n=${3:-20000}
work=$(mktemp -d "${TMPDIR:-/tmp}/vt_output_compare_XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM

# Runs one build for one case and copies its file to $work/$label.$device.
run() {
  label=$1
  bench=$2
  device=$3
  shift 3
  log=$work/$label.$device.log
  if ! VT_BENCH_KEEP=1 "$bench" "$n" "$@" "$device" >"$log" 2>&1; then
    echo "FAILED: $label $device $*" >&2
    cat "$log" >&2
    return 1
  fi
  kept=$(sed -n 's/^kept //p' "$log")
  file=$(find "$kept" -type f | head -n 1)
  if [ "$device" = pdf ]; then
    if ! qpdf --static-id --stream-data=uncompress --object-streams=disable "$file" "$work/$label.plain.pdf"; then
      echo "FAILED: qpdf could not read the $label PDF" >&2
      rm -rf "$kept"
      return 1
    fi
    file=$work/$label.plain.pdf
  fi
  # The SVG root id takes a random number from 1 to 100 on every run; the
  # creation date is the time of the run.
  LC_ALL=C sed -e 's/brwSVG[0-9][0-9]*/brwSVG/g' -e 's/CreationDate (D:[0-9]*Z)/CreationDate (D:Z)/g' \
    "$file" >"$work/$label.$device"
  rm -rf "$kept"
}

status=0
cases=0
for options in "--layers=0" "--layers=$((n / 4))" "--true-colors --layers=0" "--true-colors --layers=$((n / 8))"; do
  for device in svg simplesvg pdf; do
    # shellcheck disable=SC2086 # the options are words on purpose
    run before "$before" "$device" $options || { status=1; continue; }
    # shellcheck disable=SC2086
    run after "$after" "$device" $options || { status=1; continue; }
    cases=$((cases + 1))
    if cmp -s "$work/before.$device" "$work/after.$device"; then
      echo "same      $device $options ($(wc -c <"$work/after.$device") bytes)"
    else
      echo "DIFFERENT $device $options: $(cmp "$work/before.$device" "$work/after.$device" 2>&1 | head -n 1)"
      status=1
    fi
  done
done
[ "$cases" -gt 0 ] || status=1
exit $status
