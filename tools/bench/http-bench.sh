#!/usr/bin/env bash
# HttpText::DownloadFile against "curl -o" for a large archive from the content server on
# loopback. Builds an optimised tree with the large demo archives, serves it on a port of
# its own, prints the throughput ratio, and stops the server again.
#   tools/bench/http-bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$source_dir/build-bench}
rounds=${2:-5}
port=18090
server=$source_dir/tools/content-server/content-server.sh

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBELLE_SANITIZE=OFF \
      -DORBELLE_TESTS=OFF -DORBELLE_DEMO_LARGE_ARCHIVES=ON >/dev/null
cmake --build "$build" --target orbelle_http_bench demo_content >/dev/null

bash "$server" start "$port" "$build/content"
trap 'bash "$server" stop "$port" "$build/content" >/dev/null' EXIT
"$build/tools/bench/orbelle_http_bench" "http://127.0.0.1:$port/download/1/1007.zip" "$rounds"
