#!/usr/bin/env bash
# Builds the engine benchmarks without sanitizers and runs them: a DownloadTask (fetch, check, unpack)
# against curl -o and unzip -q from nginx on loopback, CZipFile against unzip -q (a large archive and
# one of 50,000 small entries), and StopAll with eight stalled transfers against the stop of one.
# The archives are made once and kept in the build folder; each run serves and unpacks them in a
# folder and on a port of its own.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${ORBELLE_BENCH_BUILD:-$source_dir/build-bench}
megabytes=${ORBELLE_BENCH_MEGABYTES:-256}

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBELLE_SANITIZE=OFF -DORBELLE_TESTS=OFF >/dev/null
cmake --build "$build" --parallel 3 --target orbelle_bench_download orbelle_bench_unzip orbelle_bench_stop_all \
    orbelle_free_port >/dev/null
free_port=$build/tools/bench/orbelle_free_port
source "$here/bench-run.sh"

content=$build/bench/content
archives=$build/bench/archives
mkdir -p "$content/download/0" "$archives"
# A game archive of incompressible data, stored as it is; made under another name and renamed, so
# that a run beside this one never serves half of it.
if [[ ! -f "$content/download/0/7.zip" ]]; then
    head -c "$((megabytes * 1024 * 1024))" /dev/urandom > "$run_folder/level.bin"
    zip -q -0 -j "$content/download/0/7.partial-$$.zip" "$run_folder/level.bin"
    mv "$content/download/0/7.partial-$$.zip" "$content/download/0/7.zip"
    rm "$run_folder/level.bin"
fi
serve "$content"

"$build/tools/bench/orbelle_bench_download" "http://127.0.0.1:$served_port/download/0/7.zip" "$run_folder/download"
"$build/tools/bench/orbelle_bench_unzip" "$run_folder/unzip" "$archives"
"$build/tools/bench/orbelle_bench_stop_all"
