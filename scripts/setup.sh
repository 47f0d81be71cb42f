#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and non-interactive:
# when everything is already present it does nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git patch mold
  juce-modules-source libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libxtst-dev libgl-dev libglx-dev libjpeg-dev libpng-dev zlib1g-dev
  fontconfig-config fonts-dejavu-core libgl1-mesa-dri
  libboost-dev libboost-serialization-dev libboost-filesystem-dev libboost-system-dev
  libpoco-dev nlohmann-json3-dev librapidxml-dev libutfcpp-dev robin-map-dev
  libhunspell-dev hunspell-en-us libxkbcommon-dev
  libsqlite3-dev libsqlite3-0 libsndfile1-dev libsndfile1 libfftw3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils x11-apps imagemagick zip unzip python3 lame clang-format
  locales
  fonts-font-awesome fonts-inter python3-fonttools
  # The preset database tests read db.db3 back with the command-line program.
  sqlite3
  # The fuzz targets: clang++ and its libFuzzer and sanitizer runtimes.
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
