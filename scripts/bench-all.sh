#!/usr/bin/env bash
# Runs every benchmark of docs/benchmarks.md one after the other on one build
# tree and prints each figure beside its anchor from the same run, with the
# machine's load. Takes about an hour (the per-position run alone about
# twenty minutes, the plant of twenty stations about fifteen); run it on a
# machine as quiet as can be.
#   scripts/bench-all.sh [build-dir]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
failed=()
run() {
  echo "== $*"
  "$@" || failed+=("$(basename "$1")")
  echo
}
run "$root/scripts/bench-idle-cpu.sh" "$build" 60
run "$root/scripts/bench-idle-retry.sh" "$build" 60
run "$root/scripts/bench-startup.sh" "$build" 20
run "$root/scripts/bench-import.sh" "$build" 100 99 3
run "$root/scripts/bench-window-import.sh" "$build" 100 1000 3
run "$root/scripts/bench-record.sh" "$build" 500
run "$root/scripts/bench-position.sh" "$build" 500
run "$root/scripts/bench-plant.sh" "$build" 20 10
# Last: it writes its own section of docs/benchmarks.md.
run "$root/scripts/bench-pacing.sh" "$build" 20
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
