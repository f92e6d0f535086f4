#!/usr/bin/env bash
# Installs what building, running and testing Corvane needs (Debian 12, as root).
set -euo pipefail
PACKAGES=(cmake ninja-build g++ pkg-config python3 qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
          libgl-dev libx11-dev libfftw3-dev libportaudio2 pulseaudio pulseaudio-utils libasound2-plugins
          xvfb xauth fonts-dejavu-core)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
