#!/usr/bin/env bash
# Runs the benchmarks against the release build under a private Xvfb. Figures are reported,
# not asserted. Usage: bench/run.sh [startup|ipc|watch|launch|all]
# launch (the reader against the floor, on all cores and then on two) starts an Xvfb of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
# release: what users run; profile: the same optimisation with automation, for page-side timing.
for preset in release profile; do
  cmake --preset $preset >/dev/null && cmake --build --preset $preset -j "$(nproc)" >/dev/null
done
export NERITH_EXE="$root/build/profile/nerith"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi
launch() {
  # Both runs read the same documents.
  docs=$(mktemp -d)
  trap 'rm -rf "$docs"' EXIT
  node "$root/bench/launch/launch.mjs" --docs "$docs"
  node "$root/bench/launch/launch.mjs" --docs "$docs" --only launch --cpus 0,1
}
case $what in
  startup) node "$root/bench/startup/startup.mjs" ;;
  ipc) node "$root/bench/ipc/read_file.mjs" ;;
  watch) node "$root/bench/watch/latency.mjs" ;;
  launch) launch ;;
  all)
    node "$root/bench/startup/startup.mjs"; node "$root/bench/ipc/read_file.mjs"; node "$root/bench/watch/latency.mjs"
    launch ;;
esac
