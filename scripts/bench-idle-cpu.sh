#!/usr/bin/env bash
# Processor time of the station while it stands idle but polls: the main
# window (offscreen) against the axis simulator without its machine cycle, a
# job imported and its first position sent, so the poll timer sends "GET_ALL" every
# INTERVAL (100 ms) and handles each answer while the piece never comes. The
# station's process reads its own utime + stime (/proc/self/stat) over the
# window (clock ticks of 10 ms: hence a minute by default); the simulator's
# log counts the polls sent meanwhile. Then a bare C loop doing the same
# exchange with a simulator of its own (scripts/idle-poll-floor.c) measures
# the floor of such a poll on this machine over a window as long.
#   scripts/bench-idle-cpu.sh [build-dir] [seconds]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
seconds=${2:-60}

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target station-soak axis-simulator -j2 >/dev/null
floor_program="$build/idle-poll-floor"
cc -O2 -o "$floor_program" "$root/scripts/idle-poll-floor.c"

status=0
results=$(QT_QPA_PLATFORM=offscreen "$build/tools/soak/station-soak" --idle-seconds "$seconds" --orders 2 \
          --per-order 10) || status=$?
echo "$results" | grep '='
value() { echo "$results" | sed -n "s/^$1=//p"; }
echo
# The figure is the station's processor time against the wall time of the
# same window: a share of one core.
echo "idle CPU $(value idle_cpu_s) s over a window of $(value idle_wall_s) s:" \
     "ratio $(awk -v c="$(value idle_cpu_s)" -v w="$(value idle_wall_s)" 'BEGIN { printf "%.4f", c / w }')" \
     "= $(value idle_cpu_percent_of_one_core) % of one core (goal under 0.4 %; $(value idle_polls_per_s) polls/s)"

# The floor on this machine: a bare C loop doing the same exchange with its
# own simulator for the same window (scripts/idle-poll-floor.c).
work=$(mktemp -d)
trap 'kill "$simulator" 2>/dev/null || true; rm -rf "$work"' EXIT
"$build/tools/axis-simulator" --log "$work/commands.log" >"$work/device" &
simulator=$!
for _ in $(seq 100); do [ -s "$work/device" ] && break; sleep 0.1; done
floor=$("$floor_program" "$(head -n1 "$work/device")" "$seconds")
echo "$floor"
floor_value() { echo "$floor" | sed -n "s/^$1=//p"; }
echo "floor: $(floor_value floor_cpu_s) s over $(floor_value floor_wall_s) s =" \
     "$(awk -v c="$(floor_value floor_cpu_s)" -v w="$(floor_value floor_wall_s)" 'BEGIN { printf "%.2f", 100 * c / w }') %" \
     "of one core ($(floor_value floor_answers) answers to $(floor_value floor_polls) polls);" \
     "station / floor: $(awk -v s="$(value idle_cpu_s)" -v sw="$(value idle_wall_s)" \
        -v f="$(floor_value floor_cpu_s)" -v fw="$(floor_value floor_wall_s)" 'BEGIN { printf "%.2f", (s / sw) / (f / fw) }')"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min); machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores"
exit "$status"
