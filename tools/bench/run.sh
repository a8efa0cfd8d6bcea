#!/usr/bin/env bash
# Builds the benchmarks without sanitizers and runs them: a DownloadTask against curl -o from
# nginx on loopback, and CZipFile against unzip -q.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${ORBELLE_BENCH_BUILD:-$source_dir/build-bench}
port=${ORBELLE_BENCH_PORT:-18199}
megabytes=${ORBELLE_BENCH_MEGABYTES:-256}

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBELLE_SANITIZE=OFF -DORBELLE_TESTS=OFF >/dev/null
cmake --build "$build" --target orbelle_bench_download orbelle_bench_unzip >/dev/null

work=$build/bench
content=$work/content
mkdir -p "$content/download/0"
if [[ ! -f "$content/download/0/7.zip" ]]; then
    head -c "$((megabytes * 1024 * 1024))" /dev/urandom > "$content/download/0/7.zip"
fi
bash "$source_dir/tools/content-server/content-server.sh" start "$port" "$content" "$work/server" >/dev/null
trap 'bash "$source_dir/tools/content-server/content-server.sh" stop "$port" "$content" "$work/server" >/dev/null' EXIT

"$build/tools/bench/orbelle_bench_download" "http://127.0.0.1:$port/download/0/7.zip" "$work/download"
"$build/tools/bench/orbelle_bench_unzip" "$work/unzip"
