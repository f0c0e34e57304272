#!/usr/bin/env bash
# Sets up, builds and converts the bundled sample drawing to SVG next to it in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
mkdir -p out
./build/vt2020 examples/sample.dxf out/sample.svg -F=SVG || status=$?
echo "vt2020 exit status: ${status:-0}"
