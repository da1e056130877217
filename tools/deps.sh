#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when
# any is missing. Safe to run again: it does nothing once all are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev
  libharfbuzz-dev libfreetype-dev libharfbuzz-bin
  zlib1g-dev libtiff-dev libjpeg-dev
  libtinyxml2-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  default-jdk-headless
  xvfb xauth xdotool
  clang libclang-rt-14-dev
  dpkg-dev file lintian desktop-file-utils appstream
  libtiff-tools
  libicu-dev hunspell hunspell-hi
)
# `tools/deps.sh web`: what the browser build and its tests need instead.
if [ "${1:-}" = web ]; then
  packages=(
    cmake ninja-build python3 nlohmann-json3-dev dpkg-dev debian-archive-keyring
    emscripten chromium fonts-lato python3-fonttools libharfbuzz-bin
    # the screen reader test (tests/web/orca): Orca on a desktop of its own
    orca speech-dispatcher python3-speechd python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus-x11 openbox xvfb xdotool
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
