#!/usr/bin/env bash
# Sets up, builds and converts the bundled sample drawing to SVG next to it in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only the program: the test programs are the test command's to build.
VT_BUILD_TARGETS=vt2020 bash scripts/build.sh build
mkdir -p out
./build/vt2020 examples/sample.dxf out/sample.svg -F=SVG || status=$?
echo "vt2020 exit status: ${status:-0}"
