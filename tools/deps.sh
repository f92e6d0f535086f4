#!/usr/bin/env bash
# Installs what building, running and testing Corvane needs (Debian 12, as root).
set -euo pipefail
PACKAGES=(cmake ninja-build g++ pkg-config python3 qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
          libgl-dev libx11-dev libfftw3-dev libportaudio2 pulseaudio pulseaudio-utils libasound2-plugins
          xvfb xauth fonts-dejavu-core)
# One query for all of them: what is installed says "ii".
installed=$(dpkg-query -W -f='${db:Status-Abbrev}${binary:Package}\n' "${PACKAGES[@]}" 2>/dev/null \
            | sed -n 's/^ii *//p' | sed 's/:.*//') || true
missing=()
for p in "${PACKAGES[@]}"; do
  [[ $'\n'"$installed"$'\n' == *$'\n'"$p"$'\n'* ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
