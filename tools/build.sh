#!/usr/bin/env bash
# Configures and builds into build/ (extra arguments go to cmake). Builds
# everything, or only the targets named in CORVANE_BUILD_TARGETS. Runs one
# compile job per processor, or as many as CORVANE_JOBS says (a job takes up
# to about 400 MB of memory).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${CORVANE_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "CORVANE_JOBS must be a whole number of jobs, at least 1 (it is \"$jobs\")" >&2
  exit 2
fi
# Configured once; after that the build itself configures again when a
# CMakeLists.txt or the set of source files has changed.
if (($#)) || ! [ -f build/build.ninja ] || ! grep -q '^CORVANE_WERROR:BOOL=ON$' build/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build -G Ninja -DCORVANE_WERROR=ON "$@" >/dev/null
fi
# shellcheck disable=SC2086  # the target list is split on purpose
cmake --build build -j"$jobs" ${CORVANE_BUILD_TARGETS:+--target $CORVANE_BUILD_TARGETS}
