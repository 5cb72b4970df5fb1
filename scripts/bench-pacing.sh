#!/usr/bin/env bash
# Measures the command pacing on the wire (gaps the axis simulator sees,
# against the station's nominal pauses) and the processor time the station
# spends during a homing download, then records the figures in
# docs/benchmarks.md under "Command pacing".
#   scripts/bench-pacing.sh [build-dir] [runs]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-20}

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target pacing_bench axis-simulator -j2 >/dev/null

bench=$(find "$build" -name pacing_bench -type f -perm -u+x | head -n1)
results=$(VARMET_BINARY_DIR="$build" QT_QPA_PLATFORM=offscreen "$bench" "$runs")
echo "$results"

machine=$(lscpu | sed -n 's/^Model name: *//p' | head -n1)
cores=$(nproc)
date=$(date +%Y-%m-%d)
command="scripts/bench-pacing.sh <build-dir> $runs"

RESULTS="$results" MACHINE="$machine" CORES="$cores" DATE="$date" COMMAND="$command" \
  python3 - "$root/docs/benchmarks.md" <<'PY'
import os, re, sys

path = sys.argv[1]
values = dict(line.split("=", 1) for line in os.environ["RESULTS"].splitlines() if "=" in line)
section = f"""<!-- pacing:begin -->
## Command pacing

Gaps between the station's commands as the axis simulator receives them over a
pseudo-terminal (start-up download, homing download, first guarded send with
the working download, a second guarded send; {values['runs']} rounds, {values['paced_gaps']}
paced gaps), and the processor time of the station's process (user + system,
getrusage) during one homing download, whose pauses add up to 1.7 s. The
pauses sleep in the event loop; a busy wait would burn the whole 1.7 s.
A gap error is the measured gap minus the nominal pause; a small negative
error is the simulator waking late on the earlier command.

| Figure | Value | Command |
|---|---|---|
| Gap error, median | {values['gap_error_median_ms']} ms | `{os.environ['COMMAND']}` |
| Gap error, 99th percentile | {values['gap_error_p99_ms']} ms | same |
| Gap error, maximum | {values['gap_error_max_ms']} ms | same |
| Gap error, minimum | {values['gap_error_min_ms']} ms | same |
| Homing download, wall time (median) | {values['homing_wall_median_ms']} ms | same |
| Homing download, CPU time user+sys (median) | {values['homing_cpu_median_ms']} ms | same |
| Homing download, CPU time user+sys (max) | {values['homing_cpu_max_ms']} ms | same |

Machine: {os.environ['MACHINE']}, {os.environ['CORES']} cores, measured {os.environ['DATE']}
(RelWithDebInfo build; other processes were running).
<!-- pacing:end -->
"""

text = open(path, encoding="utf-8").read() if os.path.exists(path) else "# Benchmarks\n\nEach figure comes with the command that reproduces it.\n"
pattern = re.compile(r"<!-- pacing:begin -->.*?<!-- pacing:end -->\n?", re.S)
if pattern.search(text):
    text = pattern.sub(lambda _: section, text)
else:
    text = text.rstrip("\n") + "\n\n" + section
open(path, "w", encoding="utf-8").write(text)
PY
echo "recorded in docs/benchmarks.md"
