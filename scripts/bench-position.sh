#!/usr/bin/env bash
# The station's own time per position: one order of N positions (500 by
# default) through the whole workflow against the simulator's machine
# in-process, first on the virtual clock (the anchor: protocol pauses, polls,
# motion and cut, the station itself taking no time), then on the wall clock
# with the same machine and job. Prints both cycles per position from the
# machine's command log, their difference less the whole poll intervals a
# position gained or lost against the virtual clock, counted beside it (the
# station's own time; the limit is zero, the goal under 20 ms), and its ratio
# to the anchor.
#   scripts/bench-position.sh [build-dir] [positions]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
positions=${2:-500}
cmake --build "$build" --target position_time_bench Varmet -j2 >/dev/null
VARMET_BINARY_DIR="$build" QT_QPA_PLATFORM=offscreen "$build/tests/workflow/position_time_bench" "$positions" 2>/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min); machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores"
