#!/usr/bin/env bash
# Installs every build, run and test dependency from Debian packages. Idempotent; run as root.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config git python3
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libzip-dev zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libpng-dev libtiff-dev libpaper-dev
  fonts-wqy-microhei
  xdg-utils
  python3-olefile
  file
  unzip
  libxml2-utils
  libreoffice-writer-nogui
  openjdk-17-jdk-headless
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
