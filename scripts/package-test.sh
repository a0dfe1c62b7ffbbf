#!/usr/bin/env bash
# Builds the Debian package (release preset), validates its launcher entry, metainfo and the
# package itself (lintian: no errors), then unpacks it into a temporary root, moves the build
# tree out of the way and plays the unpacked game under Xvfb. The build tree is put back on exit.
#   scripts/package-test.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs="${JOBS:-$(nproc)}"
cmake --preset release -DJS_WERROR="${JS_WERROR:-OFF}" >/dev/null
# The package target builds the whole release tree first.
cmake --build --preset release -j "$jobs"
cmake --build --preset release --target package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
deb="build/release/juicestorm_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { echo "package-test: no package at $deb"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/juicestorm-package.XXXXXX")
moved=""
cleanup() {
    if [[ -n "$moved" && -d "$moved" && ! -e build/release ]]; then mv "$moved" build/release; fi
    rm -rf "$work"
}
trap cleanup EXIT
cp "$deb" "$work/"
pkg="$work/$(basename "$deb")"
dpkg -x "$pkg" "$work/root"

echo "== desktop-file-validate"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop
echo "== appstreamcli validate"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.xml
echo "== lintian"
# lintian warns when run as root; the package is what it checks.
lintian --info "$pkg" 2>&1 | grep -v "running with root privileges" | tee "$work/lintian.txt" || true
if grep -q "^E:" "$work/lintian.txt"; then echo "package-test: lintian found errors"; exit 1; fi

echo "== the unpacked game, with the build tree moved away"
moved="build/release.away-$$"
mv build/release "$moved"
status=0
tests/install/installed_game.sh --deb "$pkg" || status=$?
mv "$moved" build/release
moved=""
[[ $status -eq 0 ]] || { echo "package-test: the unpacked game did not play"; exit 1; }
echo "package-test: $deb builds, validates and plays"
