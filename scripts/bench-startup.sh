#!/usr/bin/env bash
# Start-up time of the station, measured from outside on the real program: a
# fresh start folder (Varmet --init-db) pointed at the axis simulator, the
# station started runs times on a virtual display (Xvfb). Each run counts from
# just before the program is started to
#   - the "GET_ALL" that ends the start-up, as the simulator's log stamps it;
#   - the main window mapped on the display (xwininfo, polled: +-10 ms).
# Both less the 0.8 s of pauses the start-up download keeps by protocol.
#   scripts/bench-startup.sh [build-dir] [runs]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-20}
for tool in Xvfb xwininfo python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 77; }
done

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target Varmet axis-simulator -j2 >/dev/null
varmet=$build/app/Varmet

work=$(mktemp -d)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_all EXIT

"$build/tools/axis-simulator" --link "$work/tty" --log "$work/commands.log" >/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done
"$varmet" --init-db "$work/station" --comport "$work/tty" >/dev/null

# Xvfb picks a free display itself and names it once it is ready; without
# -noreset it resets whenever its last client leaves, and now and then dies.
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")

# The title the start folder's INI gives the main window.
title="Станок 1 Varmet"
now_ns() { date +%s%N; }
: >"$work/runs"
for run in $(seq "$runs"); do
  polls_before=$(grep -c 'GET_ALL' "$work/commands.log" || true)
  started=$(now_ns)
  (cd "$work/station" && exec "$varmet") >/dev/null 2>"$work/station.err" &
  station=$!
  shown=
  for _ in $(seq 3000); do
    if xwininfo -name "$title" 2>/dev/null | grep -q 'IsViewable'; then shown=$(now_ns); break; fi
  done
  for _ in $(seq 300); do
    [ "$(grep -c 'GET_ALL' "$work/commands.log" || true)" -gt "$polls_before" ] && break
    sleep 0.01
  done
  # Its shutdown is no part of this figure.
  kill -KILL "$station" 2>/dev/null || true
  wait "$station" 2>/dev/null || true
  if [ -z "$shown" ]; then
    echo "run $run: the window never showed" >&2
    cat "$work/station.err" >&2
    exit 1
  fi
  echo "$started $shown" >>"$work/runs"
done

python3 - "$work/runs" "$work/commands.log" <<'PY'
import datetime, statistics, sys

runs = [tuple(int(v) for v in line.split()) for line in open(sys.argv[1])]
# One GET_ALL per start: the poll timer stays off after a normal start-up.
polls = [line.split("\t") for line in open(sys.argv[2], encoding="utf-8") if line.rstrip("\n").endswith("GET_ALL")]
if len(polls) != len(runs):
    sys.exit(f"expected {len(runs)} GET_ALL in the log, found {len(polls)}")
protocol_ms = 800.0

def quantiles(values):
    values = sorted(values)
    p90 = values[min(len(values) - 1, int(round(0.9 * (len(values) - 1))))]
    return statistics.median(values), p90, values[-1], values[0]

ready = [datetime.datetime.fromisoformat(p[0]).timestamp() * 1000 - s / 1e6 - protocol_ms
         for p, (s, _) in zip(polls, runs)]
shown = [(w - s) / 1e6 - protocol_ms for s, w in runs]
print(f"runs={len(runs)}")
for name, values in (("to_get_all", ready), ("to_window_shown", shown)):
    median, p90, worst, best = quantiles(values)
    print(f"{name}_median_ms={median:.0f}\n{name}_p90_ms={p90:.0f}\n{name}_max_ms={worst:.0f}\n{name}_min_ms={best:.0f}")
PY
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
