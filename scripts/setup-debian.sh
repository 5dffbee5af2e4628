#!/usr/bin/env bash
# Installs the Debian packages Quillmark builds, runs and tests with. Does nothing when all are there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6sql6-sqlite libqt6svg6
  libzip-dev libxlsxwriter-dev libsqlite3-dev sqlite3
  libxcb1-dev libxcb-keysyms1-dev libgl-dev
  libbenchmark-dev fonts-liberation2
  xvfb xauth openssl poppler-utils
  zip unzip tzdata
  desktop-file-utils shared-mime-info adwaita-icon-theme
  clang libclang-rt-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
