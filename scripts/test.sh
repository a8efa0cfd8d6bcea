#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORBELLE_TEST_BUILD:-build-test}
bash scripts/build-tests.sh "$build"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
