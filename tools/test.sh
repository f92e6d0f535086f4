#!/usr/bin/env bash
# Installs what is missing, builds, starts a virtual display and a sound
# server with a null sink, runs every test and stops them again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh "$@"
source tools/session_env.sh

cd build
ctest --output-on-failure -j"$(nproc)" --timeout 300
