#!/usr/bin/env bash
# Fetches Debian's source package of Brotli, checks it and unpacks it with Debian's patches, for
# the Windows build to compile its decoder with the mingw-w64 toolchain. The source comes from the
# archive this machine's apt already uses for the release; the system's apt configuration is left
# alone: the package index, apt's cache and the download live in a private folder under the cache.
# Prints the unpacked source folder; quick once it is there.
#
#   scripts/brotli_source.sh [cache folder]   (default: ${XDG_CACHE_HOME:-~/.cache}/nerith)
set -euo pipefail

version=1.0.9-2
# The .dsc that apt hands over must be this one; it names the size and SHA-256 of every other file.
dsc_sha256=8c4c86748ec9770e08b60233d658593650444b04a452dc5b607ed5b5537b683e
suite=bookworm
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

cache=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/nerith}
work="$cache/brotli-$version"
source_dir="$work/source"
stamp="$work/unpacked.sha256"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$dsc_sha256" ] && [ -d "$source_dir/c/dec" ]; then
  echo "$source_dir"
  exit 0
fi

fail() {
  echo "brotli source: $*" >&2
  exit 1
}
command -v apt-get >/dev/null || fail "apt-get is missing"
command -v dpkg-source >/dev/null || fail "dpkg-source is missing (dpkg-dev)"
[ -f "$keyring" ] || fail "the archive keyring $keyring is missing (debian-archive-keyring)"
archive=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' "Release: $suite" \
  'Component: main' 'Target-Of: deb' | head -n 1)
[ -n "$archive" ] || fail "apt's sources name no archive of $suite main"

rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/download"
echo "deb-src [signed-by=$keyring] $archive $suite main" > "$work/apt/sources.list"
apt_options=(
  -o Dir::Etc::sourcelist="$work/apt/sources.list" -o Dir::Etc::sourceparts=-
  -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache"
  -o APT::Sandbox::User="$(id -un)" -qq
)
log="$work/fetch.log"
# apt checks the index's signature and then each downloaded file against the signed index.
apt-get "${apt_options[@]}" update >"$log" 2>&1 || fail "apt-get update failed: $(tail -3 "$log")"
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only "brotli=$version") \
  >>"$log" 2>&1 || fail "apt-get source brotli=$version failed: $(tail -3 "$log")"

dsc="$work/download/brotli_$version.dsc"
[ -f "$dsc" ] || fail "no $dsc after the download"
actual=$(sha256sum "$dsc" | cut -d' ' -f1)
[ "$actual" = "$dsc_sha256" ] || fail "$dsc has SHA-256 $actual, expected $dsc_sha256"
# Every file the .dsc names, with its size and SHA-256.
listed=0
while read -r sum size name; do
  file="$work/download/$name"
  [ -f "$file" ] || fail "$name, named by the .dsc, was not downloaded"
  [ "$(stat -c %s "$file")" = "$size" ] || fail "$name is not $size bytes long"
  [ "$(sha256sum "$file" | cut -d' ' -f1)" = "$sum" ] || fail "$name does not have the SHA-256 the .dsc names"
  listed=$((listed + 1))
done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
[ "$listed" -gt 0 ] || fail "$dsc names no files"

# dpkg-source applies Debian's own patches; the maintainer's signature is not checked, as no
# keyring of maintainers' keys is installed: the pinned .dsc stands for it.
dpkg-source -x "$dsc" "$source_dir" >>"$log" 2>&1 || fail "dpkg-source -x failed: $(tail -3 "$log")"
[ -d "$source_dir/c/dec" ] || fail "the unpacked source has no c/dec"
rm -rf "$work/apt"
echo "$dsc_sha256" > "$stamp"
echo "$source_dir"
