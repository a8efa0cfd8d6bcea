#!/usr/bin/env bash
# The content server script: idempotent start, HEAD, ranges and Last-Modified from nginx,
# a clean stop that leaves nothing running. Runs on a port and folders of its own.
#   content-server-test.sh SCRIPT PORT WORK_FOLDER
set -euo pipefail
script=$1 port=$2 work=$3
rm -rf "$work"
mkdir -p "$work/root/file"
printf '0123456789' > "$work/root/file/ten.txt"
state=$work/state
fail() { echo "FAILED: $*" >&2; bash "$script" stop "$port" "$work/root" "$state" >/dev/null 2>&1 || true; exit 1; }

bash "$script" start "$port" "$work/root" "$state"
pid=$(<"$state/nginx.pid")
bash "$script" start "$port" "$work/root" "$state" | grep -q "already serving" || fail "a second start is not idempotent"
[[ "$(<"$state/nginx.pid")" == "$pid" ]] || fail "a second start replaced the server"

url=http://127.0.0.1:$port/file/ten.txt
head=$(curl -sI "$url")
grep -q "^HTTP/1.1 200" <<<"$head" || fail "HEAD: $head"
grep -qi "^Content-Length: 10" <<<"$head" || fail "no Content-Length: $head"
grep -qi "^Last-Modified: " <<<"$head" || fail "no Last-Modified: $head"
[[ "$(curl -s -r 3-10 -o /dev/null -w '%{http_code}' "$url")" == 206 ]] || fail "a range is not answered with 206"
[[ "$(curl -s -r 3-10 "$url")" == 3456789 ]] || fail "the range's bytes"
[[ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/file/none")" == 404 ]] || fail "a missing file"
grep -q "GET /file/ten.txt 206" "$state/logs/access.log" || fail "the access log"

bash "$script" stop "$port" "$work/root" "$state"
kill -0 "$pid" 2>/dev/null && fail "nginx still runs after stop"
[[ ! -e "$state/nginx.pid" ]] || fail "the pid file stays"
bash "$script" stop "$port" "$work/root" "$state" >/dev/null || fail "a second stop"
rm -rf "$work"
echo "content server script: ok"
