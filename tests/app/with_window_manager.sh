#!/usr/bin/env bash
# Runs a program on a virtual X display with a small window manager that
# frames its windows, as on an operator's desktop (the offscreen platform
# draws no frame). Exits 77, skipped, when either is missing.
# Usage: with_window_manager.sh [--screen WIDTHxHEIGHT] PROGRAM [ARGS...]
# (the screen is 1280x1024 unless given).
set -euo pipefail
screen=1280x1024
if [ "${1:-}" = --screen ]; then
  screen=$2
  shift 2
fi
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing; install the packages xvfb and openbox (scripts/install-deps.sh)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_for_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "$2 did not start:"; cat "$work"/*.log 2>/dev/null || true
  exit 1
}

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for_file "$work/display" Xvfb
export DISPLAY=":$(cat "$work/display")"

echo ready >"$work/expected"
XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" openbox --startup "cp $work/expected $work/ready" \
  >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for_file "$work/ready" openbox

QT_QPA_PLATFORM=xcb "$@"
