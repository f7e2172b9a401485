#!/usr/bin/env bash
# Runs the end-to-end suites against build/dev/nerith under a private Xvfb display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb >/dev/null || { echo "e2e: Xvfb is missing" >&2; exit 1; }

# -displayfd picks a free display number and reports it once the server is ready.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null' EXIT
read -r -t 20 display <&"$fd" || { echo "e2e: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

rm -rf "$here/artifacts"
cd "$here" && node --test --test-concurrency="${E2E_JOBS:-4}" --test-timeout=900000 ./*.test.mjs
