#!/usr/bin/env bash
# Starts or stops the demo content server: nginx on 127.0.0.1:PORT serving CONTENT_ROOT.
#   content-server.sh start [PORT] [CONTENT_ROOT] [STATE_FOLDER]
#   content-server.sh stop  [PORT] [CONTENT_ROOT] [STATE_FOLDER]
# The configuration, pid, logs and temporary files live in STATE_FOLDER (by default
# content-server/PORT beside CONTENT_ROOT). Starting a running server with the same
# settings does nothing; stopping a stopped one does nothing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
action=${1:-}
port=${2:-18080}
root=${3:-$here/../../build/content}
if [[ ! "$port" =~ ^[0-9]+$ ]] || (( port < 1024 || port > 65535 )); then
    echo "content-server: port must be a number from 1024 to 65535" >&2
    exit 2
fi
root=$(realpath -m "$root")
state=$(realpath -m "${4:-$(dirname "$root")/content-server/$port}")
conf=$state/nginx.conf
pidfile=$state/nginx.pid

running_pid() {
    [[ -f "$pidfile" ]] || return 1
    local pid
    pid=$(<"$pidfile")
    [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null || return 1
    [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == *nginx* ]] || return 1
    echo "$pid"
}

answers() {
    curl --silent --output /dev/null --max-time 2 "http://127.0.0.1:$port/" 2>/dev/null
    (( $? != 7 ))  # 7: could not connect
}

serving() { answers && running_pid >/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# wait_until SECONDS CHECK [ARGS...]: true as soon as the check holds, false once the time is up.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        (( SECONDS < deadline )) || return 1
        sleep 0.05
    done
}

write_config() {
    local user=""
    (( $(id -u) == 0 )) && user="user $(id -un) $(id -gn);"
    mkdir -p "$state/logs" "$state/temp"
    sed -e "s|@PORT@|$port|g" -e "s|@ROOT@|$root|g" -e "s|@STATE@|$state|g" -e "s|@USER@|$user|g" \
        "$here/nginx.conf.in" > "$conf.new"
}

start() {
    if [[ ! -d "$root" ]]; then
        echo "content-server: no content folder $root (build the project first)" >&2
        exit 1
    fi
    write_config
    if pid=$(running_pid); then
        if cmp -s "$conf.new" "$conf"; then
            rm -f "$conf.new"
            echo "content-server: already serving $root on 127.0.0.1:$port"
            return 0
        fi
        stop
    fi
    mv "$conf.new" "$conf"
    if answers; then
        echo "content-server: port $port is taken by another program" >&2
        exit 1
    fi
    # Debian puts nginx in /usr/sbin, which a user's PATH need not hold.
    local nginx
    if ! nginx=$(PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin command -v nginx); then
        echo "content-server: nginx is not installed (apt-get install nginx-light)" >&2
        exit 1
    fi
    "$nginx" -q -p "$state" -c "$conf" -e "$state/logs/error.log"
    if wait_until 60 serving; then
        echo "content-server: serving $root on 127.0.0.1:$port"
        return 0
    fi
    echo "content-server: nginx did not come up; see $state/logs/error.log" >&2
    exit 1
}

stop() {
    local pid
    pid=$(running_pid) || { rm -f "$pidfile"; return 0; }
    # A graceful stop first; a server that does not finish in time is made to.
    kill -QUIT "$pid"
    wait_until 60 gone "$pid" || { kill -TERM "$pid" 2>/dev/null || true; wait_until 20 gone "$pid"; } ||
        kill -KILL "$pid" 2>/dev/null || true
    rm -f "$pidfile"
}

case "$action" in
    start) start ;;
    stop) stop; echo "content-server: stopped on 127.0.0.1:$port" ;;
    *) echo "usage: $0 start|stop [port] [content-root] [state-folder]" >&2; exit 2 ;;
esac
