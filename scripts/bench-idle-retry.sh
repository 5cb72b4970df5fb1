#!/usr/bin/env bash
# Processor time of the station while its serial port is missing and it
# tries to open it again every few seconds: the real program (offscreen) in a
# start folder made by the init command, COMPORT naming a device that never
# appears. The start-up's message box about the port stays open, as on an
# unattended station; the retries run under it. The station's utime + stime
# come from /proc/PID/stat (clock ticks of 10 ms: hence a minute by default),
# measured after a few seconds of settling.
#   scripts/bench-idle-retry.sh [build-dir] [seconds]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
seconds=${2:-60}

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target Varmet -j2 >/dev/null
varmet="$build/app/Varmet"

folder=$(mktemp -d)
station=""
cleanup() {
  [ -n "$station" ] && kill "$station" 2>/dev/null && wait "$station" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT

export FIREBIRD_LOCK=${FIREBIRD_LOCK:-/tmp/varmet-firebird-$(id -u)}
mkdir -p "$FIREBIRD_LOCK"
"$varmet" --init-db "$folder" >/dev/null
printf "update variables set var_str = '%s' where kods = 'COMPORT';\ncommit;\nexit;\n" "$folder/no-such-port" |
  isql-fb -q -user SYSDBA "$folder/KV.GDB" >/dev/null

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

(cd "$folder" && exec env QT_QPA_PLATFORM=offscreen "$varmet" >"$folder/station.log" 2>&1) &
station=$!
sleep 5
kill -0 "$station" 2>/dev/null || { cat "$folder/station.log"; exit 1; }
before=$(cpu_ticks "$station")
sleep "$seconds"
after=$(cpu_ticks "$station")
ticks_per_s=$(getconf CLK_TCK)

awk -v t="$((after - before))" -v hz="$ticks_per_s" -v s="$seconds" 'BEGIN {
  cpu = t / hz
  printf "retry_cpu_s=%.2f\nretry_wall_s=%d\nretry_cpu_percent_of_one_core=%.2f\n", cpu, s, 100 * cpu / s
}'
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
