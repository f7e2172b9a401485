#!/usr/bin/env bash
# Runs every suite: native (CTest), page (Vitest), end-to-end (the real window under Xvfb), and
# the Windows cross-build's native suites under Wine. Exits non-zero when any suite fails.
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
(cd web && npm test) || failed+=(page)

if [ -f tests/e2e/run.sh ]; then
  echo "== end-to-end suites"
  bash tests/e2e/run.sh || failed+=(e2e)
fi

echo "== Windows build (mingw-w64) and its native suites under Wine"
windows_started=$(date +%s)
if cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs"; then
  echo "windows: built in $(( $(date +%s) - windows_started )) s"
  bash tests/wine/run.sh || failed+=(windows)
else
  failed+=(windows-build)
fi
echo "windows: build and suites took $(( $(date +%s) - windows_started )) s"

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
