#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the application (as root).
set -euo pipefail
packages=(
  cmake ninja-build g++ lld ccache pkg-config clang-format clang-tidy git
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libxkbcommon-dev
  libsqlite3-dev libpq-dev libargon2-dev libxlsxwriter-dev libzip-dev libcsv-dev libzint-dev
  libssl-dev zlib1g-dev libqrencode-dev
  qt6-qpa-plugins fonts-dejavu-core
  # The fonts many machines have: the document tests run with them and again without them.
  fonts-urw-base35 fonts-liberation2
  poppler-utils python3 python3-openpyxl tzdata postgresql-15 zbar-tools openssl
  libcups2-dev cups printer-driver-cups-pdf
  xvfb xauth desktop-file-utils appstream file
  openbox xdotool x11-utils imagemagick dbus-daemon at-spi2-core python3-pyatspi zbar-tools
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq -o DPkg::Lock::Timeout=900
  apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${missing[@]}"
fi
