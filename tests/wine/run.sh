#!/usr/bin/env bash
# Runs the Windows native suites of build/windows under Wine, through CTest (the toolchain makes
# wine64 CTest's emulator). Each run gets a private Wine prefix and a private Xvfb display, and
# its own wineserver, started before CTest and stopped after, by pid.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/windows"
wine_dir=/usr/lib/wine
[ -x "$wine_dir/wine64" ] || { echo "wine: wine64 is missing" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "wine: Xvfb is missing" >&2; exit 1; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/nerith-wine.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
# No menu entries or file associations of Wine's own in the user's desktop; no Mono or Gecko
# installers asked for while the prefix is created.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
read -r -t 20 display <&"$fd" || { echo "wine: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

# A server that stays up between the tests' processes: without one, each test's first process
# starts a server that inherits CTest's output pipes, and CTest waits on them.
setsid "$wine_dir/wineserver" --foreground --persistent </dev/null >/dev/null 2>&1 &
server_pid=$!
started=$(date +%s)
"$wine_dir/wine64" wineboot --init </dev/null >/dev/null 2>&1
echo "wine: prefix ready in $(( $(date +%s) - started )) s"

ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 600
