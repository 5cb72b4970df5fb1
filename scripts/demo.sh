#!/usr/bin/env bash
# Installs, builds and starts the station on a demo start folder: an embedded
# database made by the init command, the sample job with its pictures,
# stickers printed as PDF files into a folder, and the axis controller
# simulator in its automatic machine cycle on a pseudo-terminal.
# Without a display the station runs on a virtual one and a screenshot is
# written into the demo folder every few seconds. Ctrl+C stops everything.
# With --check (CI) it stops everything once the first cut is done.
set -euo pipefail
check=
[[ "${1:-}" == "--check" ]] && check=1
cd "$(dirname "$0")/.."
repo=$PWD
# Only what the demo runs: the station, the simulator and the sample job.
bash scripts/install-deps.sh --demo
bash scripts/build.sh Varmet axis-simulator sample_job

build=$repo/build
demo=${VARMET_DEMO_DIR:-$repo/demo}
varmet=$build/app/Varmet
simulator=$build/tools/axis-simulator
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)

if [ ! -f "$demo/KV.GDB" ]; then
  "$varmet" --init-db "$demo" --comport "$demo/ttyVARMET" --job-folder "$demo/jobs"
  mkdir -p "$demo/jobs" "$demo/stickers"
  cp "$build"/sample-job/* "$demo/jobs/"
  # Stickers as PDF files; no browser over the station.
  printf 'printer=%s\r\nweb_links=0\r\n' "$demo/stickers" >>"$demo/Korvel.INI"
fi

pids=()
# The station first (it closes its database and port), then what it used.
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}
trap stop_all EXIT
trap 'exit 130' INT TERM

rm -f "$demo/ttyVARMET"
"$simulator" --auto --link "$demo/ttyVARMET" --log "$demo/simulator.log" &
pids+=($!)
for _ in $(seq 50); do [ -e "$demo/ttyVARMET" ] && break; sleep 0.1; done

station_arguments=()
if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a display nobody uses and says which.
  rm -f "$demo/.display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$demo/.display" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$demo/.display" ] && break; sleep 0.1; done
  [ -s "$demo/.display" ] || { echo "demo: the virtual display (Xvfb) did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n 1 "$demo/.display")
  (
    while sleep 5; do import -window root "png:$demo/screenshot.png.tmp" 2>/dev/null &&
      mv "$demo/screenshot.png.tmp" "$demo/screenshot.png"; done
  ) &
  pids+=($!)
  # Nobody can press the job button on a virtual display: the station
  # starts with the first job file, as if it had been picked with it.
  first_job=$(ls "$demo"/jobs/*.txt | head -n 1)
  station_arguments=(--job "$first_job")
  echo "No display: the station runs on virtual display $DISPLAY with the job $first_job;"
  echo "a screenshot is written to $demo/screenshot.png every 5 seconds. Ctrl+C stops it."
fi

echo "Station start folder: $demo (job folder $demo/jobs, stickers as PDF in $demo/stickers)"
cd "$demo"
log_lines=$(wc -l <"$demo/simulator.log" 2>/dev/null || echo 0)
"$varmet" "${station_arguments[@]}" &
station=$!
pids+=($station)

if [ ${#station_arguments[@]} -gt 0 ]; then
  # The order runs by itself: a position sent, cut, and the next one sent.
  positions() { tail -n +"$((log_lines + 1))" "$demo/simulator.log" | grep -c $'\tsetPos' || true; }
  for _ in $(seq 60); do
    [ "$(positions)" -ge 2 ] && break
    kill -0 "$station" 2>/dev/null || { echo "demo: the station ended before its first cut" >&2; exit 1; }
    sleep 1
  done
  if [ "$(positions)" -lt 2 ]; then
    echo "demo: no position of $first_job was cut within a minute (the station's log: $demo/log)" >&2
    exit 1
  fi
  echo "The order runs by itself: a position cut and the next one sent (see $demo/simulator.log)."
fi
[ -n "$check" ] && exit 0
wait "$station"
