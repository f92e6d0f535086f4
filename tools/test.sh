#!/usr/bin/env bash
# Installs what is missing, builds, starts a virtual display and a sound
# server with a null sink, runs every test and stops them again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh "$@"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X display for the tests that need a real window system.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
fi
export CORVANE_TEST_DISPLAY="${DISPLAY:-}"

# A private sound server whose default sink is a null sink.
if command -v pulseaudio >/dev/null; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=null" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
export JACK_NO_START_SERVER=1

cd build
ctest --output-on-failure -j"$(nproc)" --timeout 300
