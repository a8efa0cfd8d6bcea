#!/usr/bin/env bash
# HttpText::DownloadFile against "curl -o" for a large archive from the content server on
# loopback. Builds an optimised tree with the large demo archives, serves it on a free port,
# downloads into a folder of the run's own, prints the throughput ratio, and stops the server again.
#   tools/bench/http-bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${1:-$source_dir/build-bench}
rounds=${2:-5}

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBELLE_SANITIZE=OFF \
      -DORBELLE_TESTS=OFF -DORBELLE_DEMO_LARGE_ARCHIVES=ON >/dev/null
cmake --build "$build" --target orbelle_http_bench orbelle_free_port demo_content >/dev/null
free_port=$build/tools/bench/orbelle_free_port
source "$here/bench-run.sh"

serve "$build/content"
"$build/tools/bench/orbelle_http_bench" "http://127.0.0.1:$served_port/download/1/1007.zip" "$run_folder" "$rounds"
