#!/usr/bin/env bash
# Builds the .deb, unpacks it where nothing else is installed and checks what a desktop needs from
# it: the menu entry and the AppStream data validate, the entry's command and icon are in the
# package, the binary starts from there, and every dependency is a package Debian knows.
#   check_package.sh <build dir>
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >/dev/null)
deb="$(ls "$work"/out/*.deb)"
dpkg-deb -x "$deb" "$work/root"
root="$work/root"

desktop="$root/usr/share/applications/quorvel-pharmacy.desktop"
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null

exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
icon_name="$(sed -n 's/^Icon=//p' "$desktop")"
binary="$root/usr/bin/$exec_name"
test -x "$binary" || { echo "the menu entry runs $exec_name, which the package does not hold"; exit 1; }
test -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" || { echo "no scalable icon $icon_name"; exit 1; }
for size in 48 64 128 256; do
  test -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png" || { echo "no ${size}px icon"; exit 1; }
done
if file "$binary" | grep -q "not stripped"; then echo "the packaged binary is not stripped"; exit 1; fi
"$binary" --version | grep -q "^quorvel-pharmacy " || { echo "the packaged binary does not start"; exit 1; }

# Every dependency names a package of the distribution.
depends="$(dpkg-deb -f "$deb" Depends)"
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/ //g'); do
  apt-cache show "$dep" >/dev/null 2>&1 || { echo "unknown dependency $dep"; exit 1; }
done
echo "package ok: $(basename "$deb")"
