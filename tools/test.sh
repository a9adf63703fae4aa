#!/usr/bin/env bash
# Installs what is needed, then builds everything once, with clang, in
# build/sanitize (its configure step refuses a link against the layer order;
# once it is built tools/check-links.py checks the generated graph and every
# link line against that order, that each library reads only headers of the
# libraries it reaches by its links, and that it links every library whose
# headers it includes): Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests, the programs, the benchmarks and the
# fuzz targets together (the libraries carry the fuzzers' coverage marks;
# the tests' and programs' own objects leave them out, which saves a third
# of their compile time). It runs every test there, each
# benchmark program once among them (one iteration of each benchmark, so that
# one that cannot set up fails the run; no timing is judged), then the fuzz
# targets on their seed corpora side by side, one a core, for about
# TARNWICK_FUZZ_SECONDS (90) of wall time in all whatever the number of cores
# (a target runs one share, the game-state blob's two: the wall time over
# the shares of the busiest core, with the targets laid out one a core as
# they start, so more cores than targets add nothing; at least 5 s). Fails
# on the first failing build or test, or on any fuzzer's crash or sanitizer
# report.
#
# One tree instead of three (an optimised one, a sanitizer one and a fuzz
# one) is what keeps the whole run within an hour on two cores: compiling,
# mostly the parsing of headers, is most of its time. Line tables are all the
# sanitizers' reports need of the debug information.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage's start, and the end, with the seconds since the run began.
run_start=$(date +%s)
stage() {
  echo "== $(date -u +%H:%M:%S) (+$(($(date +%s) - run_start)) s): $*"
}
stage set-up
bash tools/setup.sh

jobs=$(nproc)

# --tsan: instead of the run below, the rules' libraries and their threads
# test alone (checks, set-ups and bot turns on eight threads), built with
# clang's ThreadSanitizer in build/tsan and run; a race fails it
# (docs/testing.md gives its time on two cores).
if [ "${1:-}" = --tsan ]; then
  stage "ThreadSanitizer build of the rules and rules_threads_tests"
  CC=clang CXX=clang++ cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
  cmake --build build/tsan -j "$jobs" --target rules_threads_tests
  stage "rules_threads_tests under ThreadSanitizer"
  TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} build/tsan/tests/rules/rules_threads_tests
  stage end
  exit 0
fi
# Dynamic TLS is not tracked: blocks a driver library kept in it after it was
# unloaded crash the leak checker's thread walk at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/ubsan.supp}
# What the toolkit, the web engine and the session bus keep for the life of a
# process is not ours to free; programs the tests start inherit this too.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/platform/browser_page/lsan.supp:print_suppressions=0}

run_config() {
  local dir=$1
  shift
  # The configure step refuses a link against the layer order; once built,
  # each library's includes, as the build recorded them, must agree with its
  # links.
  stage configure and build
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  stage link check
  python3 tools/check-links.py "$dir"
  stage ctest
  # A tree that has not run its tests yet starts from the times the suite
  # took in CI's tree (tests/ctest-costs.txt), so that the longest tests
  # start first rather than last.
  local costs=$dir/Testing/Temporary/CTestCostData.txt
  if [ ! -e "$costs" ]; then
    mkdir -p "$(dirname "$costs")"
    cp tests/ctest-costs.txt "$costs"
  fi
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

tree=build/sanitize
# Mesa's software rasteriser draws on the calling thread here: its worker
# threads, still winding down at exit, can crash LeakSanitizer's tracer.
CC=clang CXX=clang++ LP_NUM_THREADS=0 run_config "$tree" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
  -DTARNWICK_FUZZ=ON -DTARNWICK_BUILD_BENCH=ON

# Fuzzing: new inputs go to $tree/fuzz/corpus, crashes to $tree/fuzz/artifacts;
# the committed seeds in tests/fuzz/corpus are only read.
fuzz=$tree/fuzz
mkdir -p "$fuzz/artifacts"
rm -rf "$fuzz/logs" && mkdir -p "$fuzz/logs"

# The targets run side by side, at most one a core; a failing one leaves a
# ".failed" mark beside its log, and the run fails once every target ended.
# A target runs for one share of the stage, the game-state blob's for two.
# The share is what makes the stage last fuzz_wall: the targets are laid out
# as the loop below starts them (in order, each on the core that frees
# first, as many at once as there are cores and targets), and the busiest
# core's shares divide the wall time. More cores than targets add nothing.
fuzz_wall=${TARNWICK_FUZZ_SECONDS:-90}
fuzz_loads=()
for seeds in tests/fuzz/corpus/*/; do
  [ "${#fuzz_loads[@]}" -lt "$jobs" ] && fuzz_loads+=(0)
  least=0
  for i in "${!fuzz_loads[@]}"; do
    [ "${fuzz_loads[i]}" -lt "${fuzz_loads[least]}" ] && least=$i
  done
  units=1
  [ "$(basename "$seeds")" = game_blob_fuzzer ] && units=2
  fuzz_loads[least]=$((fuzz_loads[least] + units))
done
fuzz_units=1
for load in "${fuzz_loads[@]}"; do
  [ "$load" -gt "$fuzz_units" ] && fuzz_units=$load
done
fuzz_share=$((fuzz_wall / fuzz_units))
[ "$fuzz_share" -lt 5 ] && fuzz_share=5
run_fuzzer() {
  local target=$1 seeds=$2 seconds=$fuzz_share
  [ "$target" = game_blob_fuzzer ] && seconds=$((2 * fuzz_share))
  mkdir -p "$fuzz/corpus/$target"
  if "$tree/tests/fuzz/$target" -max_total_time=$seconds -close_fd_mask=1 \
      -artifact_prefix="$fuzz/artifacts/" "$fuzz/corpus/$target" "$seeds" \
      >"$fuzz/logs/$target.log" 2>&1; then
    echo "$target: clean for $seconds s"
  else
    touch "$fuzz/logs/$target.failed"
    cat "$fuzz/logs/$target.log"
    echo "$target: FAILED"
  fi
}

stage fuzzing
for seeds in tests/fuzz/corpus/*/; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_fuzzer "$(basename "$seeds")" "$seeds" &
done
wait
stage end
if compgen -G "$fuzz/logs/*.failed" >/dev/null; then
  exit 1
fi
