#!/usr/bin/env bash
# Builds the engine benchmarks without sanitizers and runs them: a DownloadTask (fetch, check, unpack)
# against curl -o and unzip -q from nginx on loopback, CZipFile against unzip -q (a large archive and
# one of 50,000 small entries), and StopAll with eight stalled transfers against the stop of one.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${ORBELLE_BENCH_BUILD:-$source_dir/build-bench}
port=${ORBELLE_BENCH_PORT:-18199}
megabytes=${ORBELLE_BENCH_MEGABYTES:-256}

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBELLE_SANITIZE=OFF -DORBELLE_TESTS=OFF >/dev/null
cmake --build "$build" --parallel 3 --target orbelle_bench_download orbelle_bench_unzip orbelle_bench_stop_all >/dev/null

work=$build/bench
content=$work/content
mkdir -p "$content/download/0"
# A game archive of incompressible data, stored as it is.
if [[ ! -f "$content/download/0/7.zip" ]]; then
    head -c "$((megabytes * 1024 * 1024))" /dev/urandom > "$work/level.bin"
    zip -q -0 -j "$content/download/0/7.zip" "$work/level.bin"
    rm "$work/level.bin"
fi
bash "$source_dir/tools/content-server/content-server.sh" start "$port" "$content" "$work/server" >/dev/null
trap 'bash "$source_dir/tools/content-server/content-server.sh" stop "$port" "$content" "$work/server" >/dev/null' EXIT

"$build/tools/bench/orbelle_bench_download" "http://127.0.0.1:$port/download/0/7.zip" "$work/download"
"$build/tools/bench/orbelle_bench_unzip" "$work/unzip"
"$build/tools/bench/orbelle_bench_stop_all"
