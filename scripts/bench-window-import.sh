#!/usr/bin/env bash
# A big job imported through the main window's job button (offscreen, the
# station polling the axis simulator) against the same job imported without
# a window (Varmet --import): wall time of each, the longest the window went
# without handling a status packet during its import, and its resident
# memory before, at the peak and after.
#
# usage: scripts/bench-window-import.sh [BUILD_DIR] [FILES] [POSITIONS] [RUNS]
#   BUILD_DIR  build tree; default ./build
#   FILES      job files in the folder (default 100)
#   POSITIONS  positions per file, each with two labels (default 1000)
#   RUNS       runs of each side; the best time counts (default 3)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-build}")
files=${2:-100}
positions=${3:-1000}
runs=${4:-3}
cmake --build "$build" --target Varmet window-import-bench -j2 >/dev/null
varmet="$build/app/Varmet"
bench="$build/tools/soak/window-import-bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FIREBIRD_LOCK="$work/lock" QT_QPA_PLATFORM=offscreen
mkdir -p "$FIREBIRD_LOCK" "$work/job"
python3 "$root/scripts/bench_job.py" "$work/job" "$files" "$positions"
first_file=$(ls "$work/job" | head -1)

seconds() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.3f", b - a }'; }
value() { sed -n "s/^$1=//p" "$2"; }

best_headless=""
best_window=""
for run in $(seq "$runs"); do
    rm -rf "$work/station"
    "$varmet" --init-db "$work/station" >/dev/null
    start=$(seconds)
    "$varmet" --import "$work/job" --dir "$work/station" >"$work/headless.out"
    t=$(since "$start")
    orders=$(wc -l <"$work/headless.out")
    [ "$orders" -eq "$files" ] || { echo "headless import listed $orders orders, expected $files" >&2; exit 1; }
    echo "run $run headless: ${t} s"
    if [ -z "$best_headless" ] || awk -v a="$t" -v b="$best_headless" 'BEGIN { exit !(a < b) }'; then
        best_headless=$t
    fi

    rm -rf "$work/window"
    "$bench" --work "$work/window" "$work/job/$first_file" >"$work/window.out"
    [ "$(value orders "$work/window.out")" -eq "$files" ] || { cat "$work/window.out" >&2; exit 1; }
    echo "run $run window: $(tr '\n' ' ' <"$work/window.out")"
    t=$(value import_s "$work/window.out")
    if [ -z "$best_window" ] || awk -v a="$t" -v b="$best_window" 'BEGIN { exit !(a < b) }'; then
        best_window=$t
        cp "$work/window.out" "$work/best-window.out"
    fi
done

b="$work/best-window.out"
printf 'job: %d files x %d positions, two labels each\n' "$files" "$positions"
printf 'headless import (Varmet --import, whole process): %.2f s\n' "$best_headless"
printf 'window import (click to order list refilled): %.2f s\n' "$best_window"
awk -v a="$best_window" -v b="$best_headless" 'BEGIN { printf "ratio window / headless: %.2f\n", a / b }'
printf 'longest gap between handled status packets during the import: %s ms (%s packets)\n' \
    "$(value longest_poll_gap_ms "$b")" "$(value packets_during_import "$b")"
printf 'resident memory: before %s MB, peak %s MB, after %s MB\n' \
    "$(value rss_before_mb "$b")" "$(value rss_peak_mb "$b")" "$(value rss_after_mb "$b")"
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
