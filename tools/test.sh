#!/usr/bin/env bash
# Installs what is missing, builds, starts a virtual display (unless DISPLAY
# names one) and a sound server with a null sink, runs every test and stops
# them again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh "$@"
source tools/session_env.sh

cd build
# As many tests at once as compile jobs: CORVANE_JOBS, or one a processor.
ctest --output-on-failure -j"${CORVANE_JOBS:-$(nproc)}" --timeout 300
