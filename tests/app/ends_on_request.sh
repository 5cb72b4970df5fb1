#!/usr/bin/env bash
# A station asked to end (SIGTERM from a service manager, Ctrl+C in a
# terminal) closes its database and exits, in every state of the start-up:
# the database engine must not swallow the request or hang on the way out.
set -euo pipefail
varmet=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$varmet" --init-db "$work/station" --comport /dev/varmet-no-such-port >/dev/null

end_and_wait() {
  local pid=$1 signal=$2
  kill "-$signal" "$pid"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; return 0; }
    sleep 0.1
  done
  echo "station still running 10 s after SIG$signal"
  kill -9 "$pid"
  return 1
}

cd "$work/station"
for signal in TERM INT; do
  # The serial port does not exist: the start-up stops there with its error
  # box open, the database attached.
  QT_QPA_PLATFORM=offscreen "$varmet" >/dev/null 2>&1 &
  pid=$!
  sleep 3
  end_and_wait "$pid" "$signal"
done
# The database is whole afterwards.
"$varmet" --import "$(dirname "$0")/../../tools/sample-job" --dir "$work/station" >/dev/null
echo ok
