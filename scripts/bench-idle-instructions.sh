#!/usr/bin/env bash
# Instructions the station runs per status poll while it stands idle, counted
# by callgrind over the idle window of station-soak (the same run as
# scripts/bench-idle-cpu.sh, slowed down by valgrind). Instruction counts do
# not depend on the machine's load, so builds compare on a busy machine too.
# Needs valgrind (Debian package valgrind).
#   scripts/bench-idle-instructions.sh [build-dir] [seconds]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
seconds=${2:-20}

cmake --build "$build" --target station-soak -j2 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

results=$(QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --instr-atstart=no \
          --callgrind-out-file="$work/idle.%p" "$build/tools/soak/station-soak" --idle-seconds "$seconds" \
          --orders 2 --per-order 10 2>/dev/null)
polls=$(echo "$results" | sed -n 's/^idle_get_all=//p')
# The soak dumps the counts of its idle window alone (part 1 of the profile).
instructions=$(callgrind_annotate "$work"/idle.*.1 2>/dev/null | sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,)
echo "idle window: $instructions instructions over $polls polls:" \
     "$(awk -v i="$instructions" -v p="$polls" 'BEGIN { printf "%.0f", i / p }') instructions per poll"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min)"
