#!/usr/bin/env bash
# Start-up time of the station against the database engine's own attach and
# query, both measured in the same run. The real program in a fresh start
# folder (Varmet --init-db) pointed at the axis simulator, started runs times
# on a virtual display (Xvfb). Each station start counts from just before the
# program is started to
#   - the "GET_ALL" that ends the start-up, as the simulator's log stamps it;
#   - the main window mapped on the display (a MapNotify event heard by xev,
#     no polling),
# both less the 0.8 s of pauses the start-up download keeps by protocol.
# Between the starts, isql-fb attaches the same database file through the
# same embedded engine and runs one query: the anchor. The figure is the
# ratio of the medians, station / engine.
#   scripts/bench-startup.sh [build-dir] [runs]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
runs=${2:-20}
for tool in Xvfb xev xwininfo isql-fb python3 stdbuf; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 77; }
done

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target Varmet axis-simulator -j2 >/dev/null

work=$(mktemp -d)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_all EXIT
# The station's embedded engine and isql-fb's share this lock folder and the
# engine folder the station writes below it.
export FIREBIRD_LOCK=$work/lock
mkdir -p "$FIREBIRD_LOCK"

"$build/tools/axis-simulator" --link "$work/tty" --log "$work/commands.log" >/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done
"$build/app/Varmet" --init-db "$work/station" --comport "$work/tty" >/dev/null

# Xvfb picks a free display itself and names it once it is ready; without
# -noreset it resets whenever its last client leaves, and now and then dies.
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")

python3 "$root/scripts/bench_startup_runs.py" "$build/app/Varmet" "$work" "$runs"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min); machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores"
