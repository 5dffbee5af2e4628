#!/usr/bin/env bash
# Installs the Debian packages Quillmark builds, runs and tests with, and generates the locales the
# suite is also run under (CI: de_DE; by hand: tr_TR, ar_EG). Does nothing when all are there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6sql6-sqlite libqt6svg6
  libzip-dev libxlsxwriter-dev libsqlite3-dev sqlite3
  libxcb1-dev libxcb-keysyms1-dev libgl-dev
  libbenchmark-dev fonts-liberation2
  xvfb xauth openssl poppler-utils
  zip unzip tzdata locales
  desktop-file-utils shared-mime-info adwaita-icon-theme
  clang libclang-rt-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# locale -a lists "de_DE.utf8" for de_DE.UTF-8.
locales=(de_DE.UTF-8 tr_TR.UTF-8 ar_EG.UTF-8)
have="$(locale -a 2>/dev/null)"
generate=()
for l in "${locales[@]}"; do
  grep -qix "${l%.UTF-8}.utf8" <<<"$have" || generate+=("$l")
done
[ ${#generate[@]} -eq 0 ] && exit 0
for l in "${generate[@]}"; do
  # Uncomment the locale's line, or add it when the list has none.
  if grep -q "^# *$l UTF-8" /etc/locale.gen; then
    $sudo sed -i "s/^# *$l UTF-8/$l UTF-8/" /etc/locale.gen
  elif ! grep -q "^$l UTF-8" /etc/locale.gen; then
    echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
done
$sudo locale-gen >/dev/null
