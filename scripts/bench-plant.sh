#!/usr/bin/env bash
# A plant of stations on one server: a private Firebird server on loopback
# (its own firebird.conf, security database and port), one plant database
# made by the init command of each station (each its own start folder and
# database user, granted the station's role), and every station a real
# Varmet process against its own axis simulator on a pseudo-terminal in its
# automatic cycle, each with its own job of 5 orders x 99 positions imported
# by `Varmet --import`. After the cutting:
#   - every cut in the record once: no station, order and position twice,
#     and each station's count against the positions its simulator was sent
#     (the last one sent may still be uncut when the machines stop);
#   - every station's cut journal empty after it closed;
#   - the cut write per station, median and 99th percentile: from the
#     station's booking (CUT_TIME, taken as the cut is booked) to the row
#     reaching the server, stamped by a trigger of the bench's own on the
#     plant's cut table (the commit after it is not in it); anchor: a bare
#     INSERT and COMMIT of isql-fb over the same loopback;
#   - the server's processor time per cut (user + system of its process in
#     /proc over the cutting, divided by the cuts made meanwhile);
#   - the office page (Varmet --dashboard) after a month of cuts of the same
#     stations is added: GET /data for today and for 31 days, the first
#     request and the median of the refreshes after it; anchor: isql-fb's
#     own elapsed time reading the same rows through the same server; and the
#     page once more after SET STATISTICS on the cut table's indexes.
# The station takes no clock factor and starts an order only when it is
# touched, so the stations run on the wall clock against fast machines
# (motion x50, piece after 50 ms, cut after 50 ms, saw out 800 ms), each on
# a virtual X display of its own (Xvfb), where xdotool touches the first
# order and, when an order is done, moves the order list on by one.
# Prints a table for docs/benchmarks.md ("Plant of stations").
#   scripts/bench-plant.sh [build-dir] [stations] [minutes]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
stations=${2:-20}
minutes=${3:-10}
runs=7
for tool in isql-fb curl python3 Xvfb xdotool /usr/sbin/firebird; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh, xvfb, xdotool)" >&2; exit 77; }
done
cmake --build "$build" --target Varmet axis-simulator -j4 >/dev/null
varmet=$build/app/Varmet
simulator=$build/tools/axis-simulator

work=$(mktemp -d)
server=
dashboard=
declare -a sim_pids xvfb_pids station_pids displays
stop_all() {
  set +e
  for pid in "${station_pids[@]}" "$dashboard" "${sim_pids[@]}" "${xvfb_pids[@]}"; do
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  done
  # The server ignores SIGTERM while it has attachments.
  [ -n "$server" ] && kill -9 "$server" 2>/dev/null
  wait 2>/dev/null
  if [ -n "${BENCH_KEEP:-}" ]; then echo "work folder kept: $work" >&2; else rm -rf "$work"; fi
}
trap stop_all EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# User + system time of a process so far, in ms.
cpu_ms() {
  python3 -c "import os; f=open('/proc/$1/stat').read().rsplit(')', 1)[1].split(); print((int(f[11]) + int(f[12])) * 1000 / os.sysconf('SC_CLK_TCK'))"
}

# The server, as the suite's own: the security database made embedded.
fb=$work/server
installed=/usr/lib/x86_64-linux-gnu/firebird/3.0
mkdir -p "$fb/root/intl" "$fb/lock" "$fb/data"
ln -s "$installed/firebird.msg" "$installed/plugins.conf" "$fb/root/"
cp "$installed"/intl/* "$fb/root/intl/"
port=$(free_port)
printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\nSecurityDatabase = %s\n' \
  "$port" "$fb/security3.fdb" >"$fb/root/firebird.conf"
password=bench-$RANDOM$RANDOM
fbenv=(env FIREBIRD="$fb/root" FIREBIRD_LOCK="$fb/lock")
echo "create database '$fb/security3.fdb';" | "${fbenv[@]}" isql-fb -q
echo "create or alter user SYSDBA password '$password';" | "${fbenv[@]}" isql-fb -q -user SYSDBA "$fb/security3.fdb"
"${fbenv[@]}" /usr/sbin/firebird >"$fb/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
plant=127.0.0.1/$port:$fb/data/plant.fdb
isql() { ISC_USER=SYSDBA ISC_PASSWORD=$password isql-fb -q -ch UTF8 "$plant"; }
scalar() { printf 'set heading off;\n%s\n' "$1" | isql | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# A station's own engine folder, so that twenty start-ups do not rewrite one.
station_env() { env -u FIREBIRD FIREBIRD_LOCK="$work/s$1/lock" "${@:2}"; }

names=()
for i in $(seq "$stations"); do
  names+=("Line $i")
  dir=$work/s$i
  mkdir -p "$dir/lock" "$dir/job"
  chmod 700 "$dir/lock"
  mkfifo "$dir/sim.in"
  # The simulator's input stays open for "estop 1" at the end.
  exec {fd}<>"$dir/sim.in"
  "$simulator" --auto --motion-scale 50 --material-delay 50 --cut-delay 50 --saw-out 800 \
    --log "$dir/commands.log" <"$dir/sim.in" >"$dir/sim.out" 2>&1 &
  sim_pids[i]=$!
  eval "sim_fd_$i=$fd"
  for _ in $(seq 100); do [ -s "$dir/sim.out" ] && break; sleep 0.05; done
  device=$(head -1 "$dir/sim.out")
  ISC_PASSWORD=$password station_env "$i" "$varmet" --init-db "$dir/station" --database "$plant" \
    --station "Line $i" --comport "$device" >/dev/null
  isql <<SQL
create user LINE$i password 'line$i-$password';
grant VARMET_STATION to LINE$i;
commit;
SQL
  sed -i "s/^user=.*/user=LINE$i\r/; s/^password=.*/password=line$i-$password\r/" "$dir/station/Korvel.INI"
  # No stickers: printing would time the label renderer, not the plant.
  station_env "$i" "$varmet" --settings --dir "$dir/station" PRNE 0 >/dev/null
  python3 "$root/scripts/bench_job.py" "$dir/job" 5 99 >/dev/null
  # Every position's picture, so that no position stops on a missing one.
  for order in "$dir"/job/*.txt; do
    base=${order%.txt}
    for n in $(seq -w 2 99); do cp "${base}_01.png" "${base}_$n.png"; done
  done
  station_env "$i" "$varmet" --import "$dir/job" --dir "$dir/station" >/dev/null
done

# A month of the same stations' cuts before today: one every 52 s each, round the clock.
per_station=$((30 * 86400 / 52))
isql >/dev/null <<SQL
set term ^;
execute block as
  declare s integer = 1;
  declare i integer;
begin
  while (s <= $stations) do begin
    i = 0;
    while (i < $per_station) do begin
      insert into plant_cuts (cut_time, station, order_name, position_num, target_mm, axis_tenths, outcome, order_positions)
      values (dateadd(-52 * :i - :s second to cast(current_date as timestamp)), 'Line ' || :s, 'M' || (:i / 40),
              mod(:i, 40) + 1, 500 + mod(:i, 40) * 37, 0, 'cut', 40);
      i = i + 1;
    end
    s = s + 1;
  end
end^
set term ;^
commit;
SQL

# The run's own cuts are the rows above the month's.
fill_top=$(scalar "select max(cutsid) from plant_cuts;")
mine="cutsid > $fill_top and outcome = 'cut'"

# The moment each cut row reaches the server; the bench's own, not the station's.
isql <<'SQL'
create table bench_arrivals (cutsid integer, arrived timestamp);
create table bench_bare (cutsid integer, cut_time timestamp, station varchar(255), order_name varchar(1024),
  position_num integer, target_mm double precision, axis_tenths integer, outcome varchar(8), order_positions integer);
commit;
set term ^;
create trigger bench_cut_arrival for plant_cuts active after insert position 99 as
begin
  insert into bench_arrivals (cutsid, arrived) values (new.cutsid, cast('NOW' as timestamp));
end^
set term ;^
grant insert on bench_arrivals to trigger bench_cut_arrival;
commit;
SQL

# The anchor of the write: one INSERT and COMMIT at a time from isql-fb, per row.
bare=500
for n in $(seq "$bare"); do
  echo "insert into bench_bare values ($n, current_timestamp, 'Line 1', '300000', $n, 500, 0, 'cut', 99); commit;"
done >"$work/bare.sql"
start_ns=$(date +%s%N)
isql <"$work/bare.sql" >/dev/null
bare_ms=$(python3 -c "print(round(($(date +%s%N) - $start_ns) / 1e6 / $bare, 2))")

# The office page as the installer sets it up: a user of its own with the
# office's role, in a start folder of its own naming the plant.
isql <<SQL
create user OFFICE password 'office-$password';
grant VARMET_OFFICE to OFFICE;
commit;
SQL
mkdir -p "$work/office/lock"
chmod 700 "$work/office/lock"
sed "s/^user=.*/user=OFFICE\r/; s/^password=.*/password=office-$password\r/" "$work/s1/station/Korvel.INI" \
  >"$work/office/Korvel.INI"
web=$(free_port)
env -u FIREBIRD FIREBIRD_LOCK="$work/office/lock" "$varmet" --dashboard --listen "127.0.0.1:$web" --dir "$work/office" \
  >"$work/dashboard.log" 2>&1 &
dashboard=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$web/" >/dev/null && break; sleep 0.1; done
# The first GET /data of a span: it reads the span whole.
first_ms() {
  curl -sf "http://127.0.0.1:$web/data$1" -o "$work/data.json" -w '%{time_total}' |
    python3 -c "import sys; print(round(float(sys.stdin.read()) * 1000, 1))"
}
# The median wall time of refreshes of a span, one every second, and the
# dashboard's CPU per refresh ("median cpu"), with the last answer's reads,
# pieces and station cards.
page() {
  local query=$1 before after
  before=$(cpu_ms "$dashboard")
  for _ in $(seq "$runs"); do
    curl -sf -o "$work/data.json" -w '%{time_total}\n' "http://127.0.0.1:$web/data$query"
    sleep 1
  done >"$work/times"
  after=$(cpu_ms "$dashboard")
  python3 -c "import json, statistics; d=json.load(open('$work/data.json')); print(round(statistics.median(float(l) for l in open('$work/times')) * 1000, 1), round(($after - $before) / $runs, 1), d['queries'], d['line']['pieces'], len(d['stations']))"
}
curl -sf "http://127.0.0.1:$web/" -o /dev/null
today=$(date +%F)
month_start=$(date -d '-31 days' +%F)
month="?from=$month_start&to=$today"
first_month=$(first_ms "$month")

# Each station on a virtual display of its own.
for i in $(seq "$stations"); do
  n=$((300 + i))
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 100)); done
  displays[i]=:$n
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$work/s$i/xvfb.log" 2>&1 &
  xvfb_pids[i]=$!
done
sleep 1
for i in $(seq "$stations"); do
  (cd "$work/s$i/station" && DISPLAY=${displays[i]} exec env -u FIREBIRD FIREBIRD_LOCK="$work/s$i/lock" \
    "$varmet" >"$work/s$i/station.log" 2>&1) &
  station_pids[i]=$!
done
writes() { grep -c "$2" "$work/s$1/commands.log" 2>/dev/null || true; }
# The first order touched (top left of the window, its first row) until the
# station sends its first position.
for i in $(seq "$stations"); do
  for _ in $(seq 60); do
    DISPLAY=${displays[i]} xdotool search --name Varmet >/dev/null 2>&1 && break
    sleep 0.5
  done
  for _ in $(seq 10); do
    DISPLAY=${displays[i]} xdotool mousemove 100 112 click 1
    sleep 1
    [ "$(writes "$i" setPos)" -gt 0 ] && break
  done
done

cuts_now() { scalar "select count(*) from plant_cuts where $mine;"; }
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
cuts_before=$(cuts_now)
cpu_before=$(cpu_ms "$server")
started=$(date +%s)
end=$((started + minutes * 60))
declare -a last_lowerings last_change
busy_today=
while [ "$(date +%s)" -lt "$end" ]; do
  # The page's refreshes while the stations cut (new rows at each), once,
  # a minute before the end.
  if [ -z "$busy_today" ] && [ "$(date +%s)" -ge $((end - 60)) ]; then
    # The server's work for the page is not the cuts'.
    page_cpu_before=$(cpu_ms "$server")
    read -r busy_month busy_month_cpu _ <<<"$(page "$month")"
    read -r busy_today busy_today_cpu _ <<<"$(page "")"
    page_cpu=$(python3 -c "print($(cpu_ms "$server") - $page_cpu_before)")
  fi
  now=$(date +%s)
  for i in $(seq "$stations"); do
    lowerings=$(writes "$i" UPOR0)
    if [ "$lowerings" != "${last_lowerings[i]:-}" ]; then
      last_lowerings[i]=$lowerings
      last_change[i]=$now
    elif [ $((now - last_change[i])) -ge 8 ]; then
      # An order done stands still: the next one, as the operator touches it.
      DISPLAY=${displays[i]} xdotool key Down
      last_change[i]=$now
    fi
  done
  [ "$now" -ge $((started + minutes * 30)) ] && [ -z "${load_mid:-}" ] && load_mid=$(cut -d' ' -f1-3 /proc/loadavg)
  sleep 2
done
cpu_after=$(cpu_ms "$server")
cuts_after=$(cuts_now)
seconds=$(($(date +%s) - started))
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

# The machines stop bringing pieces; the pieces in hand are done, then each
# station is closed as the operator does (Alt+C) and its journal looked at.
for i in $(seq "$stations"); do
  fd_name=sim_fd_$i
  echo "estop 1" >&"${!fd_name}"
done
sleep 5
for i in $(seq "$stations"); do DISPLAY=${displays[i]} xdotool key alt+c; done
stalled=()
for i in $(seq "$stations"); do
  for _ in $(seq 60); do kill -0 "${station_pids[i]}" 2>/dev/null || break; sleep 0.5; done
  if kill -0 "${station_pids[i]}" 2>/dev/null; then
    stalled+=("Line $i")
    kill -9 "${station_pids[i]}"
  fi
  station_pids[i]=
done

# Per station: positions sent (setPos is written four times a position),
# cut rows, rows twice, journal lines left.
printf 'set heading off;\nselect station, count(*) from plant_cuts where %s group by station;\n' "$mine" |
  isql >"$work/counts"
doubled=$(scalar "select count(*) from (select station, order_name, position_num from plant_cuts where $mine
  group by station, order_name, position_num having count(*) > 1);")
faults=()
for i in $(seq "$stations"); do
  sent=$(($(writes "$i" setPos) / 4))
  recorded=$(awk -v name="Line $i" '{ n = $NF; $NF = ""; sub(/ +$/, ""); if ($0 == name) print n }' "$work/counts")
  recorded=${recorded:-0}
  journal=$(wc -l <"$work/s$i/station/log/cut-journal.txt" 2>/dev/null || echo missing)
  echo "Line $i $sent $recorded $journal" >>"$work/per-station"
  if [ "$recorded" -gt "$sent" ] || [ "$recorded" -lt $((sent - 1)) ]; then
    faults+=("Line $i: $sent positions sent, $recorded cuts recorded")
  fi
  [ "$journal" = 0 ] || faults+=("Line $i: journal $journal (lines left, or missing)")
done

# The write per station, booking to the server, in ms.
printf 'set heading off;\nselect c.station, datediff(millisecond from c.cut_time to a.arrived) from plant_cuts c join bench_arrivals a on a.cutsid = c.cutsid;\n' |
  isql >"$work/writes"
read -r write_median write_p99 write_worst_median write_worst_p99 <<<"$(python3 - "$work/writes" <<'PY'
import statistics, sys
by = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) < 3:
        continue
    by.setdefault(" ".join(parts[:-1]), []).append(float(parts[-1]))
def p99(values):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(0.99 * (len(values) - 1))))]
every = [v for values in by.values() for v in values]
medians = [statistics.median(v) for v in by.values()]
p99s = [p99(v) for v in by.values()]
with open(sys.argv[1] + ".per-station", "w") as out:
    for name in sorted(by, key=lambda n: int(n.split()[-1])):
        out.write(f"{name}\t{len(by[name])}\t{statistics.median(by[name]):.1f}\t{p99(by[name]):.1f}\n")
print(round(statistics.median(every), 1), round(p99(every), 1), round(max(medians), 1), round(max(p99s), 1))
PY
)"
cuts=$((cuts_after - cuts_before))
cpu_after=$(python3 -c "print($cpu_after - ${page_cpu:-0})")
cpu_per_cut=$(python3 -c "print(round(($cpu_after - $cpu_before) / max($cuts, 1), 2))")
cuts_per_second=$(python3 -c "print(round($cuts / $seconds, 2))")
server_share=$(python3 -c "print(round(($cpu_after - $cpu_before) / 10 / $seconds, 1))")

# isql's own elapsed time for the rows of a span through the server, best of the runs.
anchor_ms() {
  local from=$1 best='' ms
  for _ in $(seq "$runs"); do
    ms=$(printf "set stats on;\nselect count(*), max(CUT_TIME), max(char_length(STATION)), max(char_length(ORDER_NAME)), sum(POSITION_NUM), sum(TARGET_MM), max(OUTCOME), sum(ORDER_POSITIONS) from PLANT_CUTS where CUT_TIME >= '%s' and CUT_TIME < dateadd(1 day to current_date);\n" "$from" |
      isql 2>&1 | sed -n 's/^Elapsed time *= *\([0-9.]*\) sec/\1/p' | tail -1)
    ms=$(python3 -c "print(round($ms * 1000, 1))")
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $ms < $best else 1)"; then best=$ms; fi
  done
  echo "$best"
}
anchor_today=$(anchor_ms "$today")
anchor_month=$(anchor_ms "$month_start")

# The same refreshes once the stations have stopped (no new rows).
read -r quiet_month quiet_month_cpu queries_month pieces_month cards_month <<<"$(page "$month")"
read -r quiet_today quiet_today_cpu _ pieces_today _ <<<"$(page "")"

# The cut table's index statistics are still those of the empty table the
# init command made; the same page again once they are taken afresh (the
# page reconnects, so the server reads them anew).
kill "$dashboard"
wait "$dashboard" 2>/dev/null || true
printf 'set statistics index IX_PLANT_CUTS_ORDER;\nset statistics index IX_PLANT_CUTS_STATION;\nset statistics index IX_PLANT_CUTS_TIME;\ncommit;\n' |
  isql >/dev/null
env -u FIREBIRD FIREBIRD_LOCK="$work/office/lock" "$varmet" --dashboard --listen "127.0.0.1:$web" --dir "$work/office" \
  >>"$work/dashboard.log" 2>&1 &
dashboard=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$web/" >/dev/null && break; sleep 0.1; done
fresh_first_month=$(first_ms "$month")
read -r fresh_month fresh_month_cpu _ <<<"$(page "$month")"
read -r fresh_today fresh_today_cpu _ <<<"$(page "")"

ratio() { python3 -c "print(round($1 / $2, 1))"; }
echo "Stations: $stations on one server, ${seconds} s of cutting; load average (1, 5, 15 min) at the start $load_start, halfway ${load_mid:-?}, at the end $load_end ($(nproc) cores)"
echo
echo "| Figure | Value | Anchor (same run) | Ratio |"
echo "|---|---|---|---|"
echo "| Cuts in the record during the run | $cuts ($cuts_per_second a second) | | |"
echo "| Cut write, booking to the server, median of all stations (worst station's median) | $write_median ms ($write_worst_median ms) | bare INSERT + COMMIT from isql-fb: $bare_ms ms | $(ratio "$write_median" "$bare_ms") |"
echo "| Cut write, 99th percentile of all stations (worst station's) | $write_p99 ms ($write_worst_p99 ms) | $bare_ms ms | $(ratio "$write_p99" "$bare_ms") |"
echo "| Server CPU per cut | $cpu_per_cut ms (the server $server_share % of one core) | | |"
echo "| Office page, 31 days ($pieces_month pieces of $cards_month stations; $queries_month reads), median of refreshes while the stations cut (dashboard CPU) | $busy_month ms ($busy_month_cpu ms) | isql-fb, same rows: $anchor_month ms | $(ratio "$busy_month" "$anchor_month") |"
echo "| the same, after the run (no new rows) | $quiet_month ms ($quiet_month_cpu ms) | $anchor_month ms | $(ratio "$quiet_month" "$anchor_month") |"
echo "| the same, first request (whole month read, before the run) | $first_month ms | $anchor_month ms | $(ratio "$first_month" "$anchor_month") |"
echo "| Office page, today ($pieces_today pieces at the end), median of refreshes while the stations cut | $busy_today ms ($busy_today_cpu ms) | isql-fb, same rows: $anchor_today ms | $(ratio "$busy_today" "$anchor_today") |"
echo "| the same, after the run | $quiet_today ms ($quiet_today_cpu ms) | $anchor_today ms | $(ratio "$quiet_today" "$anchor_today") |"
echo "| Office page after SET STATISTICS on the cut table's indexes, 31 days: first request / median of refreshes (no new rows) | $fresh_first_month / $fresh_month ms ($fresh_month_cpu ms) | $anchor_month ms | $(ratio "$fresh_month" "$anchor_month") |"
echo "| the same, today | $fresh_today ms ($fresh_today_cpu ms) | $anchor_today ms | $(ratio "$fresh_today" "$anchor_today") |"
echo
echo "Per station: positions sent, cuts recorded, journal lines left; write median and 99th percentile (ms)"
join -j 1 <(awk '{print $2, $3, $4, $5}' "$work/per-station" | sort -k1,1) \
  <(awk -F'\t' '{split($1, a, " "); print a[2], $3, $4}' "$work/writes.per-station" | sort -k1,1) |
  sort -n | awk '{printf "Line %s: %s sent, %s cut, journal %s; write %s / %s ms\n", $1, $2, $3, $4, $5, $6}'
echo "Rows twice (station, order, position): $doubled"
[ ${#stalled[@]} -eq 0 ] || echo "Stations that did not close on Alt+C: ${stalled[*]}"
if [ "$doubled" -ne 0 ] || [ ${#faults[@]} -gt 0 ] || [ ${#stalled[@]} -gt 0 ]; then
  printf 'FAULT: %s\n' "${faults[@]}" >&2
  exit 1
fi
