#!/bin/sh
# varmet-station makes a start folder only where there is none: a folder with
# a Korvel.INI (a station whose database is on a server has no KV.GDB) or
# with a database in any letter case is started as it is, never made anew.
script=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
# Stands in for the station: notes how it was called.
cat >"$work/bin/Varmet" <<'FAKE'
#!/bin/sh
echo "$*" >>"$VARMET_CALLS"
FAKE
chmod +x "$work/bin/Varmet"

# $1: the file the start folder holds ("" for none); $2: whether the
# script must make the folder with --init-db.
check() {
  start=$work/start-$3
  mkdir -p "$start"
  [ -n "$1" ] && echo "installer's own" >"$start/$1"
  calls=$work/calls-$3
  HOME=$work VARMET_START_DIR=$start VARMET_CALLS=$calls PATH=$work/bin:/usr/bin:/bin /bin/sh "$script" || {
    echo "$3: the script failed"; exit 1; }
  if grep -q -- "--init-db" "$calls"; then made=yes; else made=no; fi
  [ "$made" = "$2" ] || { echo "$3: --init-db run: $made, wanted $2"; exit 1; }
  if [ -n "$1" ] && [ "$(cat "$start/$1")" != "installer's own" ]; then
    echo "$3: $1 was replaced"; exit 1
  fi
}
check "" yes empty
check Korvel.INI no ini
check korvel.ini no ini-lower-case
check kv.gdb no database-lower-case
check KV.GDB no database

# Two starts at once on one fresh folder (a double click): the folder is made
# once, and the second start goes on to the station instead of failing.
# This init takes its time, as the real one does.
cat >"$work/bin/Varmet" <<'FAKE'
#!/bin/sh
echo "$*" >>"$VARMET_CALLS"
if [ "$1" = --init-db ]; then
  mkdir -p -- "$2"
  sleep 1
  echo "made by $$" >"$2/Korvel.INI"
  echo "made by $$" >"$2/KV.GDB"
fi
FAKE
start=$work/start-twice
calls=$work/calls-twice
for run in 1 2; do
  HOME=$work VARMET_START_DIR=$start VARMET_CALLS=$calls PATH=$work/bin:/usr/bin:/bin /bin/sh "$script" \
    >"$work/out-$run" 2>&1 &
  eval "pid$run=\$!"
done
wait "$pid1" || { echo "twice: the first start failed: $(cat "$work/out-1")"; exit 1; }
wait "$pid2" || { echo "twice: the second start failed: $(cat "$work/out-2")"; exit 1; }
inits=$(grep -c -- "--init-db" "$calls")
[ "$inits" = 1 ] || { echo "twice: --init-db ran $inits times"; exit 1; }
starts=$(grep -vc -- "--init-db" "$calls")
[ "$starts" = 2 ] || { echo "twice: the station started $starts times, wanted 2"; exit 1; }
made=$(ls -A "$start" | sort | tr '\n' ' ')
[ "$made" = "KV.GDB Korvel.INI jobs " ] || { echo "twice: the folder holds: $made"; exit 1; }
# A start folder whose name begins with "-" is a folder, never an option of
# the tools the script runs: it is made, filled and started like any other.
dashed=$work/dashed
mkdir -p "$dashed"
(cd "$dashed" && HOME=$work VARMET_START_DIR=-station VARMET_CALLS=$work/calls-dashed \
  PATH=$work/bin:/usr/bin:/bin /bin/sh "$script") >"$work/out-dashed" 2>&1 || {
  echo "dashed: the script failed: $(cat "$work/out-dashed")"; exit 1; }
made=$(ls -A -- "$dashed/-station" | sort | tr '\n' ' ')
[ "$made" = "KV.GDB Korvel.INI jobs " ] || { echo "dashed: the folder holds: $made"; exit 1; }
grep -qx -- "--init-db -station --job-folder -station/jobs" "$work/calls-dashed" || {
  echo "dashed: called as: $(cat "$work/calls-dashed")"; exit 1; }
echo "varmet-station keeps every installation"
