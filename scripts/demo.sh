#!/usr/bin/env bash
# Installs, builds and starts the station on a demo start folder: an embedded
# database made by the init command, the sample job with its pictures,
# stickers printed as PDF files into a folder, and the axis controller
# simulator in its automatic machine cycle on a pseudo-terminal.
# Without a display the station runs on a virtual one and a screenshot is
# written into the demo folder every few seconds. Ctrl+C stops everything.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
bash scripts/install-deps.sh
bash scripts/build.sh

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
  printf 'printer=%s\r\n' "$demo/stickers" >>"$demo/Korvel.INI"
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

if [ -z "${DISPLAY:-}" ]; then
  display=:$((90 + RANDOM % 9))
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp &
  pids+=($!)
  export DISPLAY=$display
  sleep 1
  (
    while sleep 5; do import -window root "png:$demo/screenshot.png.tmp" 2>/dev/null &&
      mv "$demo/screenshot.png.tmp" "$demo/screenshot.png"; done
  ) &
  pids+=($!)
  echo "No display: the station runs on virtual display $DISPLAY;"
  echo "a screenshot is written to $demo/screenshot.png every 5 seconds. Ctrl+C stops it."
fi

echo "Station start folder: $demo (job folder $demo/jobs, stickers as PDF in $demo/stickers)"
cd "$demo"
"$varmet" &
station=$!
pids+=($station)

if [ -n "${display:-}" ]; then
  # Nobody can press the job button on a virtual display: do it as an
  # operator would (the folder button, then the first job file), so the
  # screenshots show the order running by itself.
  sleep 4
  first_job=$(ls "$demo"/jobs/*.txt | head -n 1)
  # The job button's centre on the 1920 x 1080 virtual display: the third
  # button of the bottom row.
  xdotool mousemove 333 $((1080 - 76 + 38)) click 1
  sleep 2
  xdotool type --delay 20 "$first_job"
  xdotool key Return
  echo "Picked the job $first_job on the virtual display."
fi
wait "$station"
