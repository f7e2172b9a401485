#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building, running and testing the reader.
# Idempotent: quick when everything is already there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  nlohmann-json3-dev libasio-dev libbrotli-dev libicu-dev libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils imagemagick xdg-utils desktop-file-utils shared-mime-info dbus
  # The Windows cross-build (GoogleTest from its source package) and Wine to run its suites.
  g++-mingw-w64-x86-64-posix googletest wine64
)
# Node and npm may come from another packaging than Debian's; only ask for them when absent.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "deps: missing packages (${missing[*]}); run as root or install them" >&2
    exit 1
  fi
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The page's packages, from package-lock.json, with the install-time patches of web/patches/ applied;
# skipped while neither the lock nor a patch has changed.
stamp="$root/web/node_modules/.deps-stamp"
lock_sum=$(find "$root/web/package-lock.json" "$root/web/patches" -type f -print0 | sort -z | xargs -0 cat | sha256sum | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_sum" ]; then
  echo "deps: npm ci in web/"
  (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_sum" > "$stamp"
fi
