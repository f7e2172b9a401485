#!/usr/bin/env bash
# Builds the release reader and runs it: scripts/run.sh [FILE]
# With no display, runs it under a private Xvfb and saves a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exe="$root/build/release/nerith"

args=()
[ $# -gt 0 ] && args+=("$(realpath "$1")")

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "${args[@]}"
fi

shot="$root/build/release/screenshot.png"
echo "run: no display; starting Xvfb, the screenshot goes to $shot"
export WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1 DBUS_SESSION_BUS_ADDRESS=disabled:
xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
  "$0" "${@:2}" & pid=$!
  for _ in $(seq 1 100); do
    xdotool search --name "^Nerith$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 2
  import -window root "$1" || true
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
' "$exe" "$shot" "${args[@]}"
echo "run: screenshot saved to $shot"
