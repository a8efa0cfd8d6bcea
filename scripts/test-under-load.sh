#!/usr/bin/env bash
# Runs the whole suite as a busy CI machine would: every core also runs a busy loop, and CTest
# runs twice as many tests at once as there are cores. Repeats until RUNS runs in a row have
# passed; stops at the first failure.
#   test-under-load.sh [RUNS]   (default 3; the build folder is $ORBELLE_TEST_BUILD or build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${ORBELLE_TEST_BUILD:-build-test}
bash scripts/build-tests.sh "$build"

cores=$(nproc)
loops=()
stop_loops() { ((${#loops[@]})) && kill "${loops[@]}" 2>/dev/null; wait 2>/dev/null || true; }
trap stop_loops EXIT
for _ in $(seq "$cores"); do
    bash -c 'while :; do :; done' &
    loops+=($!)
done

for run in $(seq "$runs"); do
    echo "== run $run of $runs: ${#loops[@]} busy loops, ctest --parallel $((2 * cores))"
    if ! (cd "$build" && ctest --output-on-failure --parallel $((2 * cores)) --timeout 600); then
        echo "== run $run failed under load" >&2
        exit 1
    fi
done
echo "== $runs runs in a row passed under load"
