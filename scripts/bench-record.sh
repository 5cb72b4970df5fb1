#!/usr/bin/env bash
# The production record's figures: what recording a cut adds to the advance,
# one record per position cut over a whole order run through the workflow,
# and the database's growth per cut. Prints them for docs/benchmarks.md
# ("Production record").
#   scripts/bench-record.sh [build-dir] [positions]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
positions=${2:-500}
cmake --build "$build" --target record_bench -j2 >/dev/null
VARMET_BINARY_DIR="$build" QT_QPA_PLATFORM=offscreen "$build/tests/workflow/record_bench" "$positions"
