#!/usr/bin/env bash
# Sets up, builds and runs every test: the plain build, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the runtime tests under ThreadSanitizer, then each fuzz
# target for a short time (fixed seed, so a run repeats).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Four builds of every source pass through the compiler cache; its default 5 GB held
# barely one of them, so a run after a change rebuilt nearly everything.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-16G}
# Paths below the checkout enter the cache relative to it, so a fresh clone
# elsewhere (as CI makes) finds what an earlier run compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
# Debug information would otherwise put the build folder into every key.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

bash scripts/setup.sh

# Every tree builds its floors as shared libraries: the test programs then
# load one copy of them instead of each carrying its own (about 150 MB a
# program, 300 MB under the sanitizers). The program itself links them whole.
echo "== plain build"
bash scripts/build.sh build -DVT_SHARED_LIBS=ON
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300) | tee -a "$summary"

# CI starts from a fresh clone, so a finished stage's build tree is only disk
# space; a developer keeps them warm for the next run.
drop_stage() {
  if [ "${CI:-}" = true ]; then rm -rf "$1"; fi
}
drop_stage build

echo "== sanitizer build"
bash scripts/build.sh build-asan -DVT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVT_SHARED_LIBS=ON
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" --timeout 600) | tee -a "$summary"
drop_stage build-asan

echo "== thread sanitizer build (runtime tests)"
# Only the programs whose tests share data between threads: the runtime's
# (the thread pool and the locks), the DGN loading tests (restore workers,
# elements restored on demand from several threads) and the DGN database's
# multi-threaded suites, and the reactors that wait on elements still being
# restored, and the converter's file search, which draws ask from several
# threads while a folder may be added. Building nothing else keeps this
# stage short; the rest of the database's tests run on one thread and take
# minutes here.
tsan_tests=(platform_rx_objects platform_rx_values dgn_load dgn_database dgn_v7_convert dgn_regions converter_road)
declare -A tsan_filter=(
  [converter_road]="Road.SearchesWhileTheFoldersChange*:Road.RememberedAnswers*"
  [dgn_regions]="DgPendingReactors.*"
  [dgn_database]="MultithreadingMode.*:DgnMutexPool.*:DgnECRegistry.*:DgnDatabaseServices.*"
  [dgn_v7_convert]="V7Walk.*:*V7Files.BothRoads*/maintenanceareaoffices:*V7Files.BothRoads*/gpsoverlay"
)
tsan_targets=()
for t in "${tsan_tests[@]}"; do tsan_targets+=("test_$t"); done
cmake -S . -B build-tsan -G Ninja -DVT_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_SHARED_LIBS=ON >/dev/null
cmake --build build-tsan --parallel "$jobs" --target "${tsan_targets[@]}"
for t in "${tsan_tests[@]}"; do
  echo "-- test_$t"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "build-tsan/tests/$t/test_$t" --gtest_brief=1 \
    ${tsan_filter[$t]:+"--gtest_filter=${tsan_filter[$t]}"} | tee -a "$summary"
done

# The fuzz targets are part of every run: setup.sh installs clang, so a
# missing compiler is a broken set-up, not a reason to skip them.
if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing (scripts/setup.sh installs clang): the fuzz targets cannot run" >&2
  exit 1
fi
fuzzed=0
if [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "== fuzz targets"
  # Only the fuzz programs: the libraries under test are instrumented for the fuzzer,
  # which other programs are not linked for.
  targets=()
  for src in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
  cmake -S . -B build-fuzz -G Ninja -DVT_FUZZ=ON -DVT_TESTS=OFF -DVT_SHARED_LIBS=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-fuzz --parallel "$jobs" --target "${targets[@]}"
  # The targets run side by side, one process on each core; their reports are
  # printed in name order afterwards. Each starts from its seeds: the real
  # files tests/fuzz/seeds.txt names (of the test data folder, when there is
  # one) in the form the target reads, and fixtures seeds.py makes; what the
  # run finds goes to an empty corpus of its own.
  logs=$(mktemp -d)
  fuzz_one() {
    local f=$1 logs=$2 name corpus seeds status largest
    name=$(basename "$f")
    corpus=$(mktemp -d)
    seeds=$(mktemp -d)
    if ! largest=$(python3 tests/fuzz/seeds.py "$name" ../shared/testdata "$seeds" "${VT_FUZZ_SEED_BYTES:-300000}" \
                   2>"$logs/$name.log"); then
      rm -rf "$corpus" "$seeds"
      echo "its seeds could not be made" >>"$logs/$name.log"
      echo 1 >"$logs/$name.status"
      return
    fi
    # Inputs as long as the longest seed, so that no seed is cut short;
    # without seeds libFuzzer's own default. The entropic schedule is off:
    # it counts every feature of every run in a table of millions, and in
    # the targets that reach tens of thousands of features a run (whole
    # drawings read, converted, written) that bookkeeping took up to two
    # thirds of the time, leaving a short stage a third of the inputs.
    status=0
    "$f" -seed=1 -max_total_time="${VT_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -timeout=10 -entropic=0 \
      -max_len="$((largest > 4096 ? largest : 4096))" "$corpus" "$seeds" \
      >"$logs/$name.log" 2>&1 || status=$?
    rm -rf "$corpus" "$seeds"
    echo "$status" >"$logs/$name.status"
  }
  export -f fuzz_one
  export VT_FUZZ_SECONDS VT_FUZZ_SEED_BYTES
  LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # Undefined behaviour stops a target, whether its check was built to stop
  # or (the one ubsan.supp names) to go on.
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  export LSAN_OPTIONS UBSAN_OPTIONS
  find build-fuzz/tests/fuzz -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x | sort |
    xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$logs"
  failed=0
  for status_file in "$logs"/*.status; do
    [ -f "$status_file" ] || continue
    name=$(basename "$status_file" .status)
    echo "-- $name"
    # Its rate, which the leak check's lines may follow.
    grep -E "Done [0-9]+ runs in" "$logs/$name.log" || tail -n 3 "$logs/$name.log"
    if [ "$(cat "$status_file")" != 0 ]; then
      echo "$name failed; its report:" >&2
      tail -n 60 "$logs/$name.log" >&2
      failed=1
    fi
    fuzzed=$((fuzzed + 1))
  done
  rm -rf "$logs"
  [ "$failed" = 0 ] || exit 1
fi

# One closing line for the whole run: any failure above has already stopped
# the script, so everything counted here passed.
ctest_passed=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$summary" | awk '{ s += $1 } END { print s + 0 }')
tsan_passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$summary" | awk '{ s += $1 } END { print s + 0 }')
echo "tests: $((ctest_passed + tsan_passed + fuzzed)) passed, 0 failed"
