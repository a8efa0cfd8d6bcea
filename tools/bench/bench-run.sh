# What the bench scripts share; sourced after "set -euo pipefail", with free_port naming the
# orbelle_free_port the script has built.
#   run_folder   a folder of this run's own, removed with everything in it when the script exits
#   serve ROOT   serves ROOT with nginx on a loopback port free at that moment and sets
#                served_port; every server started so is stopped when the script exits
# Two runs at once, or another service on a port, never meet.
bench_server_script=$(cd "$(dirname "${BASH_SOURCE[0]}")/../content-server" && pwd)/content-server.sh
run_folder=$(mktemp -d "${TMPDIR:-/tmp}/orbelle-bench.XXXXXX")
bench_ports=()

bench_cleanup() {
    local port
    for port in "${bench_ports[@]}"; do
        bash "$bench_server_script" stop "$port" "$run_folder" "$run_folder/server-$port" >/dev/null || true
    done
    rm -rf "$run_folder"
}
trap bench_cleanup EXIT

serve() {
    local port attempt
    # Another program may take the port between its choice and nginx's start: then another.
    for attempt in 1 2 3 4 5; do
        port=$("$free_port")
        if bash "$bench_server_script" start "$port" "$1" "$run_folder/server-$port" >/dev/null; then
            bench_ports+=("$port")
            served_port=$port
            return 0
        fi
        bash "$bench_server_script" stop "$port" "$1" "$run_folder/server-$port" >/dev/null || true
    done
    echo "bench: nginx found no free port" >&2
    return 1
}
