#!/usr/bin/env bash
# Stations in a start folder the operator may not write to (an installer
# made it read-only), as a user without root rights, for whom such a folder
# really is read-only:
#  - a station that ended without a word (Close ends its own process) left
#    its lock file there, and the next start must not take it for a station
#    still running;
#  - with no lock file there at all, the station still starts, and a second
#    one in that folder is refused with the process that holds the folder.
# The stations wait in their start-up error box (the folder has no serial
# port) until they are ended.
set -euo pipefail
varmet=$1

if [ "$(id -u)" -eq 0 ]; then
  if ! id nobody >/dev/null 2>&1; then echo "skipped: no user 'nobody' to run as"; exit 77; fi
  as_user=(runuser -u nobody --)
else
  as_user=()
fi

work=$(mktemp -d)
pids=()
cleanup() {
  exec 2>/dev/null # no word from the shell about the jobs it ends here
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 0777 "$work"
run() { env -u FIREBIRD_LOCK -u XDG_RUNTIME_DIR HOME="$work" QT_QPA_PLATFORM=offscreen "${as_user[@]}" "$@"; }

# Whether process $1 holds the system's lock on file $2 (/proc/locks lists
# each lock with its process and the file's device and number).
holds_lock() {
  local at
  at=$(stat -L -c '%Hd %Ld %i' "$2") || return 1
  # shellcheck disable=SC2086
  at=$(printf '%02x:%02x:%s' $at)
  awk -v pid="$1" -v at="$at" '$2 == "FLOCK" && $5 == pid && $6 == at { found = 1 } END { exit !found }' /proc/locks
}

# The lock file process $1 has open (Varmet.lock or one in its runtime folder).
open_lock_file() {
  local link
  for link in /proc/"$1"/fd/*; do
    case $(readlink "$link" 2>/dev/null) in *.lock) readlink "$link"; return 0 ;; esac
  done
  return 1
}

# Starts a station in folder $1 with its errors in $2; its process id (not
# that of runuser, which waits for it) in $started.
start_station() {
  (cd "$1" && exec env -u FIREBIRD_LOCK -u XDG_RUNTIME_DIR HOME="$work" QT_QPA_PLATFORM=offscreen \
    "${as_user[@]}" "$work/Varmet" 2>"$2") &
  started=$!
  pids+=("$started")
  if [ ${#as_user[@]} -gt 0 ]; then
    local child=
    for _ in $(seq 100); do
      child=$(pgrep -P "$started" -x Varmet) && break
      sleep 0.1
    done
    [ -n "$child" ] || { echo "the station did not start"; exit 1; }
    started=$child
    pids+=("$started")
  fi
}

# Waits until station $1 holds a lock file, or fails with what it said ($2).
wait_until_locked() {
  local file
  for _ in $(seq 600); do
    if file=$(open_lock_file "$1") && holds_lock "$1" "$file"; then
      echo "$file"
      return 0
    fi
    if ! kill -0 "$1" 2>/dev/null || grep -q 'не запускается' "$2"; then break; fi
    sleep 0.1
  done
  echo "the station did not take the folder's lock:" >&2
  cat "$2" >&2
  return 1
}

cp "$varmet" "$work/Varmet"
chmod a+rx "$work/Varmet"
run "$work/Varmet" --init-db "$work/left" --comport /dev/varmet-no-such-port >/dev/null
run "$work/Varmet" --init-db "$work/bare" --comport /dev/varmet-no-such-port >/dev/null

# A lock file left behind, then the folder made read-only.
start_station "$work/left" "$work/first.err"
first=$started
lock=$(wait_until_locked "$first" "$work/first.err")
[ "$lock" = "$work/left/Varmet.lock" ] || { echo "first lock in $lock"; exit 1; }
kill -9 "$first" 2>/dev/null # as Close ends the station's own process
while kill -0 "$first" 2>/dev/null; do sleep 0.1; done
chmod a-w "$work/left"
start_station "$work/left" "$work/next.err"
next=$started
lock=$(wait_until_locked "$next" "$work/next.err")
[ "$lock" = "$work/left/Varmet.lock" ] || { echo "next lock in $lock"; exit 1; }
echo "ok: a lock file left behind in a read-only folder"

# A read-only folder without a lock file.
chmod a-w "$work/bare"
start_station "$work/bare" "$work/bare.err"
holder=$started
lock=$(wait_until_locked "$holder" "$work/bare.err")
case $lock in "$work/bare/"*) echo "lock file made in the read-only folder: $lock"; exit 1 ;; esac
start_station "$work/bare" "$work/second.err"
for _ in $(seq 600); do
  grep -q 'не запускается' "$work/second.err" && break
  sleep 0.1
done
grep -q "уже работает станция (процесс $holder, программа Varmet)" "$work/second.err" || {
  echo "second station's refusal:"; cat "$work/second.err"; exit 1; }
kill -0 "$holder" || { echo "the first station ended"; exit 1; }
echo "ok: a read-only folder without a lock file"
