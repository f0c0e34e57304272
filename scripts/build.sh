#!/usr/bin/env bash
# Configures and builds into build/ (or the folder in $1) with any extra CMake arguments after it.
# VT_BUILD_TARGETS, when set, names the only targets to build (space-separated).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# Four builds of every source pass through the compiler cache; its default 5 GB held
# barely one of them, so a run after a change rebuilt nearly everything.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-16G}
# Paths below the checkout enter the cache relative to it, so a fresh clone
# elsewhere (as CI makes) finds what an earlier run compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
# Debug information would otherwise put the build folder into every key.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
targets=()
for t in ${VT_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
