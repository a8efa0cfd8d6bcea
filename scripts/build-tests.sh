#!/usr/bin/env bash
# Installs what is missing and builds the test tree with the sanitizers.
#   build-tests.sh [BUILD_FOLDER]   (default: $ORBELLE_TEST_BUILD or build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${1:-${ORBELLE_TEST_BUILD:-build-test}}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELLE_SANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"
