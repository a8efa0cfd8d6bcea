#!/usr/bin/env bash
# Installs what is missing, builds the program folder in build/, starts the demo content
# server on the port of the client's content-server setting and starts the client. Without a
# display the client runs on a virtual screen (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELLE_SANITIZE=OFF
# Only what runs: the two programs, the skin library, the demo content and the install step.
cmake --build build --parallel "$(nproc)" \
    --target Tavrin_Client Novalift dll_skin demo_content orbelle_install_record

# The content server's address the client was built with, e.g. http://127.0.0.1:18080/.
address=$(sed -n 's/^ORBELLE_CONTENT_SERVER:[A-Z]*=//p' build/CMakeCache.txt)
port=$(sed -E 's#^[a-z]+://[^:/]+:([0-9]+).*#\1#' <<<"$address")
[[ "$port" =~ ^[0-9]+$ ]] || port=80
bash tools/content-server/content-server.sh start "$port" build/content
echo "Stop the content server with: bash tools/content-server/content-server.sh stop $port"

# The install step: records the install date the day lists count from (kept when present).
build/tools/install/orbelle_install_record

client=build/Orbelle/Tavrin_Client
if [[ -n "${DISPLAY:-}" ]]; then
    exec "$client"
fi
screen=99
while [[ -e /tmp/.X11-unix/X$screen || -e /tmp/.X$screen-lock ]]; do screen=$((screen + 1)); done
auth=$(mktemp -t orbelle-xauth.XXXXXX)
xauth -q -f "$auth" add ":$screen" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
# The virtual screen runs in a session of its own, so Ctrl+C in this terminal does not reach
# it: the client ends its regular way, saving, and the screen is stopped after it.
setsid Xvfb ":$screen" -screen 0 1280x800x24 -auth "$auth" -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb=$!
stop_screen() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$auth"
}
trap stop_screen EXIT
deadline=$((SECONDS + 30))
until [[ -S /tmp/.X11-unix/X$screen ]]; do
    if ! kill -0 "$xvfb" 2>/dev/null || ((SECONDS > deadline)); then
        echo "The virtual screen :$screen did not start." >&2
        exit 1
    fi
    sleep 0.1
done
echo "No display: the client runs on the virtual screen :$screen (1280 x 800)."
echo "Take a screenshot of it with:"
echo "    XAUTHORITY=$auth DISPLAY=:$screen import -window root shot.png"
echo "End the client with Ctrl+C (or its tray menu's 退出 on a real display)."
# Ctrl+C reaches this script too: it waits for the client rather than leaving with it.
trap : INT
status=0
XAUTHORITY=$auth DISPLAY=:$screen "$client" || status=$?
exit "$status"
