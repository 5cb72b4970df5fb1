#!/usr/bin/env bash
# The office page's data over a month of cuts: a fresh start folder
# (Varmet --init-db) filled with 100 000 cut rows over 30 days from two
# stations and a stored job of 20 orders x 40 positions, then
#   - the anchor: isql-fb's own elapsed time for the engine to read the cut
#     rows of the span (the columns the page reads, summed in the engine, so
#     that isql's printing is not timed), same file;
#   - the page: the wall time of GET /data from Varmet --dashboard (curl),
#     for today (about 3 300 rows) and for the whole month (100 000 rows):
#     the first request of a span on its own (it reads the span whole), then
#     the median of the refreshes after it (they read only new rows), with
#     the reads a refresh sent (its "queries") and the dashboard process's
#     CPU time per refresh;
#   - the load average, which the wall times depend on.
# Prints a table for docs/benchmarks.md ("Office page").
#   scripts/bench-dashboard.sh [build-dir] [runs]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-7}
for tool in isql-fb curl python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 77; }
done
cmake --build "$build" --target Varmet -j2 >/dev/null
varmet=$build/app/Varmet

work=$(mktemp -d)
server=
stop_all() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap stop_all EXIT

"$varmet" --init-db "$work/station" >/dev/null
database=$work/station/KV.GDB
isql() { isql-fb -q -user SYSDBA -ch UTF8 "$database" "$@"; }

# 100 000 cuts, one every 26 s back from the end of today; the last 800 positions' orders
# are the stored job, so the page finds their widths.
isql >/dev/null <<'SQL'
set term ^;
execute block as
  declare i integer = 0;
  declare o integer;
begin
  while (i < 100000) do begin
    insert into cuts (cut_time, station, order_name, position_num, target_mm, axis_tenths, outcome, order_positions)
    values (dateadd(-26 * :i - 1 second to cast(dateadd(1 day to current_date) as timestamp)), 'Line ' || (mod(:i, 2) + 1), 'B' || (:i / 40),
            mod(:i, 40) + 1, 500 + mod(:i, 40) * 37, 0, 'cut', 40);
    i = i + 1;
  end
  o = 0;
  while (o < 20) do begin
    insert into grorders (name, rcomment, datecreated) values ('B' || :o, '', current_timestamp);
    i = 0;
    while (i < 40) do begin
      insert into coordinates (grordersid, axis, k0, k1, k2, k3, k4, k5, num, poz_stiker)
      values (gen_id(gen_grorders_id, 0), 'X', 1, 500 + :i * 37, 300 + mod(:i, 7) * 100, 1, 0, 0, :i + 1, '');
      i = i + 1;
    end
    o = o + 1;
  end
end^
set term ;^
commit;
SQL

today=$(date +%F)
month_start=$(date -d '-31 days' +%F)
# isql's own elapsed time for the rows of a span, best of the runs.
anchor_ms() {
  local from=$1 best=
  for _ in $(seq "$runs"); do
    ms=$(printf "set stats on;\nselect count(*), max(CUT_TIME), max(char_length(STATION)), max(char_length(ORDER_NAME)), sum(POSITION_NUM), sum(TARGET_MM), max(OUTCOME), sum(ORDER_POSITIONS) from CUTS where CUT_TIME >= '%s' and CUT_TIME < dateadd(1 day to current_date);\n" "$from" |
      isql 2>&1 | sed -n 's/^Elapsed time *= *\([0-9.]*\) sec/\1/p' | tail -1)
    ms=$(python3 -c "print(round($ms * 1000, 1))")
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $ms < $best else 1)"; then best=$ms; fi
  done
  echo "$best"
}
anchor_today=$(anchor_ms "$today")
anchor_month=$(anchor_ms "$month_start")

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$varmet" --dashboard --listen "127.0.0.1:$port" --dir "$work/station" >"$work/dashboard.log" 2>&1 &
server=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/" >/dev/null && break; sleep 0.1; done

# The dashboard process's CPU time so far (user + system), in ms: on a
# loaded machine a steadier figure than the wall time.
cpu_ms() {
  python3 -c "import os; f=open('/proc/$server/stat').read().rsplit(')', 1)[1].split(); print((int(f[11]) + int(f[12])) * 1000 / os.sysconf('SC_CLK_TCK'))"
}

# The first GET /data of a span, the median wall time of the refreshes
# after it and the server's CPU time per refresh ("first median cpu").
page() {
  local query=$1 before after first
  first=$(curl -sf "http://127.0.0.1:$port/data$query" -o "$work/data.json" -w '%{time_total}')
  before=$(cpu_ms)
  for _ in $(seq "$runs"); do
    curl -sf -o "$work/data.json" -w '%{time_total}\n' "http://127.0.0.1:$port/data$query"
  done >"$work/times"
  after=$(cpu_ms)
  python3 -c "import statistics; print(round($first * 1000, 1), round(statistics.median(float(l) for l in open('$work/times')) * 1000, 1), round(($after - $before) / $runs, 1))"
}
# The first request of all also opens the database.
curl -sf "http://127.0.0.1:$port/" -o /dev/null
read -r first_today page_today cpu_today < <(page "")
reads_today=$(python3 -c "import json; d=json.load(open('$work/data.json')); print(d['queries'], d['line']['pieces'])")
read -r first_month page_month cpu_month < <(page "?from=$month_start&to=$today")
reads_month=$(python3 -c "import json; d=json.load(open('$work/data.json')); print(d['queries'], d['line']['pieces'])")

ratio() { python3 -c "print(round($1 / $2, 1))"; }
echo "| Span | Cut rows on the page | Reads per refresh | First GET /data (whole span read) | GET /data, median of refreshes | Server CPU per refresh | isql-fb, same rows (anchor) | Ratio (refresh / anchor) |"
echo "|---|---|---|---|---|---|---|---|"
echo "| today | ${reads_today#* } | ${reads_today% *} | $first_today ms | $page_today ms | $cpu_today ms | $anchor_today ms | $(ratio "$page_today" "$anchor_today") |"
echo "| 31 days | ${reads_month#* } | ${reads_month% *} | $first_month ms | $page_month ms | $cpu_month ms | $anchor_month ms | $(ratio "$page_month" "$anchor_month") |"
echo "Load average (1, 5, 15 min) at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
