#!/usr/bin/env bash
# Runs every suite: native (CTest), page (Vitest) and end-to-end (the real window under Xvfb).
# Exits non-zero when any suite fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" || exit 1
jobs=$(nproc)
failed=()

echo "== build (dev: debug, tests, automation, sanitizers)"
cmake --preset dev >/dev/null || exit 1
cmake --build --preset dev -j "$jobs" || exit 1

echo "== native suites"
export NO_AT_BRIDGE=1 DBUS_SESSION_BUS_ADDRESS=disabled: WEBKIT_DISABLE_DMABUF_RENDERER=1
ctest --test-dir build/dev -j "$jobs" --output-on-failure --timeout 300 || failed+=(native)

echo "== page suites"
(cd web && npx tsc --noEmit -p . && npx vitest run) || failed+=(page)

if [ -f tests/e2e/run.sh ]; then
  echo "== end-to-end suites"
  bash tests/e2e/run.sh || failed+=(e2e)
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
