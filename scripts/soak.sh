#!/usr/bin/env bash
# Long-run soak: the station's main window (offscreen) against the axis
# simulator in its automatic machine cycle, orders imported again and again.
# Afterwards every "setPos" in the simulator's command log is held against the
# job (no position skipped or repeated), and the run reports the error boxes,
# the resident memory after the first order and at the end, and the database
# file's size after each import.
#   scripts/soak.sh [build-dir] [short|full|POSITIONS] [station-soak options]
# short: 60 positions (as the soak_short test). full: 10 000 positions in 25
# imports of 8 orders x 50 positions, stickers printed as PDF files during
# every 5th import, the station's clock and the simulator's machine both 20
# times as fast as the wall clock (--time-scale 20; about 20 minutes instead
# of 6 hours). The saw-out input stays on for 800 ms of machine time: 40 ms
# of wall time for the station's polls to catch it, and still over before the
# station's advance has raised the stop again, so it costs no time. On a busy
# host the run can still stall (docs/benchmarks.md, "Long-run soak", where
# its figures go). A POSITIONS run is in real time unless --time-scale is
# given.
# Machine timings: --simulator-args "..." (default: motion x50, piece after
# 300 ms, cut 600 ms, saw-out 300 ms; see docs/benchmarks.md for why).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
mode=${2:-short}
shift $(( $# < 2 ? $# : 2 ))

case "$mode" in
  short) run=(--positions 60 --orders 2 --per-order 10 --print-every 2) ;;
  full) run=(--positions 10000 --orders 8 --per-order 50 --print-every 5 --stall-ms 60000 --time-scale 20
             --simulator-args "--motion-scale 50 --material-delay 300 --cut-delay 600 --saw-out 800") ;;
  *[!0-9]*|'') echo "usage: $0 [build-dir] [short|full|POSITIONS] [station-soak options]" >&2; exit 2 ;;
  *) run=(--positions "$mode") ;;
esac

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target station-soak -j2 >/dev/null

results=$(mktemp)
trap 'rm -f "$results"' EXIT
status=0
QT_QPA_PLATFORM=offscreen "$build/tools/soak/station-soak" "${run[@]}" "$@" | tee "$results" || status=$?

value() { sed -n "s/^$1=//p" "$results"; }
echo
echo "positions $(value positions_sent) of $(value positions_expected), skipped $(value skipped)," \
     "repeated $(value repeated), error boxes $(value boxes)"
echo "resident memory $(value rss_after_first_order_mb) MB after the first order, $(value rss_end_mb) MB at the end" \
     "($(value trace_lines) trace memo lines)"
echo "database $(value db_bytes_first) bytes after the first import, $(value db_bytes_last) after the last" \
     "(steady: $(value db_steady))"
echo "wall time $(value wall_s) s: $(value result)"
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores"

exit "$status"
