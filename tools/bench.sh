#!/usr/bin/env bash
# Builds and runs the benchmark program: one "name=value" line per figure.
# Arguments name the suites to run (all when none; --list names them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh >/dev/null
source tools/session_env.sh
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" ./build/bench/corvane-bench "$@"
