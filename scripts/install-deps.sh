#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing ZAVIX needs.
# The one package list of the project: start.sh, test.sh and CI all call this.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt 5 and the libraries the programs link
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev libqt5sql5-sqlite
  libqcustomplot-dev libquazip1-qt5-dev libsodium-dev libsqlite3-dev
  # runtime helpers the programs call
  iputils-ping
  # test and benchmark helpers
  libgtest-dev libbenchmark-dev socat python3 python3-openpyxl xvfb xauth libx11-6 libxtst6
  # a window manager for the end-to-end run that needs title bars (the small-screen run)
  openbox
  # the default desktop font, which the layout test and the end-to-end screenshots measure with
  fontconfig fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
