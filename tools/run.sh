#!/usr/bin/env bash
# Installs what is missing, builds the program and the simulated radio (not
# the test programs, so the first start is quick) and starts Corvane.
#   bash tools/run.sh                 starts Corvane
#   bash tools/run.sh sim [options]   starts the simulated radio instead
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
CORVANE_BUILD_TARGETS="corvane corvane-radio-sim" bash tools/build.sh
if [ "${1:-}" = sim ]; then
  shift
  exec ./build/corvane-radio-sim "$@"
fi
exec ./build/corvane "$@"
