#!/usr/bin/env bash
# Runs the end-to-end suites against build/dev/nerith under a private Xvfb display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb >/dev/null || { echo "e2e: Xvfb is missing" >&2; exit 1; }

# -displayfd picks a free display number and reports it once the server is ready.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
# Every process a test starts inherits this mark; whatever a crashed or timed-out test left behind
# (drivers, readers) is ended with the run.
export NERITH_E2E_RUN="e2e-$$-$RANDOM"
leftovers() {
  for p in $(pgrep -x WebKitWebDriver; pgrep -x nerith); do
    tr '\0' '\n' 2>/dev/null < "/proc/$p/environ" | grep -qx "NERITH_E2E_RUN=$NERITH_E2E_RUN" && echo "$p"
  done
}
cleanup() {
  local pids
  pids=$(leftovers)
  [ -n "$pids" ] && kill $pids 2>/dev/null
  kill $xvfb_pid 2>/dev/null
  wait $xvfb_pid 2>/dev/null
}
trap cleanup EXIT
read -r -t 20 display <&"$fd" || { echo "e2e: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

# Up to four suites at once; fewer on a smaller machine, where windows would starve each other.
cores=$(nproc)
jobs=$(( cores < 4 ? cores : 4 ))

rm -rf "$here/artifacts"
cd "$here" && node --test --test-concurrency="${E2E_JOBS:-$jobs}" --test-timeout=900000 ${E2E_FILES:-./*.test.mjs}
