# Sourced by test.sh and bench.sh: a private X display and a private sound
# server whose default sink is a null sink, both stopped when the calling
# script exits. Leaves DISPLAY, CORVANE_TEST_DISPLAY and XDG_RUNTIME_DIR set.

session_work=$(mktemp -d)
session_pids=()
session_cleanup() {
  for p in "${session_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$session_work"
}
trap session_cleanup EXIT

# A private X display for what needs a real window system.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  exec 3> "$session_work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  session_pids+=($!)
  for _ in $(seq 100); do [ -s "$session_work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$session_work/display")"
fi
export CORVANE_TEST_DISPLAY="${DISPLAY:-}"

# A private sound server whose default sink is a null sink.
if command -v pulseaudio >/dev/null; then
  export XDG_RUNTIME_DIR="$session_work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=null" >/dev/null 2>&1 &
  session_pids+=($!)
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
export JACK_NO_START_SERVER=1
