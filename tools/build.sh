#!/usr/bin/env bash
# Configures and builds into build/ (extra arguments go to cmake). Builds
# everything, or only the targets named in CORVANE_BUILD_TARGETS.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCORVANE_WERROR=ON "$@" >/dev/null
# shellcheck disable=SC2086  # the target list is split on purpose
cmake --build build -j"$(nproc)" ${CORVANE_BUILD_TARGETS:+--target $CORVANE_BUILD_TARGETS}
