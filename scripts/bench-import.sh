#!/usr/bin/env bash
# Times the station's job folder import against the database engine loading
# the same rows on its own (isql-fb, one script, one COMMIT).
#
# usage: scripts/bench-import.sh [BUILD_DIR] [FILES] [POSITIONS] [RUNS]
#   BUILD_DIR  build tree with Varmet; default ./build
#   FILES      job files in the folder (default 100)
#   POSITIONS  positions per file, each with two labels (default 99)
#   RUNS       runs of each side; the best time counts (default 3)
set -euo pipefail

build=$(realpath "${1:-build}")
files=${2:-100}
positions=${3:-99}
runs=${4:-3}
varmet="$build/app/Varmet"
[ -x "$varmet" ] || { echo "Varmet not found in $build/app" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FIREBIRD_LOCK="$work/lock"
mkdir -p "$FIREBIRD_LOCK" "$work/job"

# The job folder (CP1251, CRLF) and an isql script that writes the same rows
# with the same statements, values written in.
python3 "$(dirname "$0")/bench_job.py" "$work/job" "$files" "$positions" "$work/load.sql"

import_cmd=("$varmet" --import "$work/job" --dir)

fresh_station() {
    rm -rf "$work/station"
    "$varmet" --init-db "$work/station" >/dev/null
}

# Every column of the three job tables, keys included (the creation time
# aside): both sides must have written the same rows.
dump_tables() {
    isql-fb -q -user SYSDBA -ch UTF8 "$work/station/KV.GDB" <<'SQL'
set list on;
select grordersid, name, rcomment, datedeleted from grorders order by 1;
select * from coordinates order by 1;
select * from stickers order by 1;
SQL
}

seconds() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.3f", b - a }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }

import_times=()
isql_times=()
for _ in $(seq "$runs"); do
    fresh_station
    start=$(seconds)
    "${import_cmd[@]}" "$work/station" >"$work/import.out"
    import_times+=("$(since "$start")")
    dump_tables >"$work/import.dump"

    fresh_station
    start=$(seconds)
    isql-fb -q -user SYSDBA -ch UTF8 "$work/station/KV.GDB" -i "$work/load.sql" >"$work/isql.out" 2>&1
    isql_times+=("$(since "$start")")
    if [ -s "$work/isql.out" ]; then cat "$work/isql.out" >&2; exit 1; fi
    dump_tables >"$work/isql.dump"
    cmp -s "$work/import.dump" "$work/isql.dump" ||
        { echo "the import and isql-fb wrote different rows:" >&2; diff "$work/import.dump" "$work/isql.dump" | head >&2; exit 1; }
done

rows=$((files * positions))
orders=$(wc -l <"$work/import.out")
[ "$orders" -eq "$files" ] || { echo "import listed $orders orders, expected $files" >&2; exit 1; }
imp=$(best "${import_times[@]}")
eng=$(best "${isql_times[@]}")
printf 'files %d, positions %d, labels %d; both sides wrote the same rows, keys included\n' "$files" "$rows" $((rows * 2))
printf 'import (%s): %.2f s\n' "$(basename "${import_cmd[0]}")" "$imp"
printf 'isql-fb one transaction: %.2f s\n' "$eng"
awk -v a="$imp" -v b="$eng" 'BEGIN { printf "ratio import / isql-fb: %.2f (goal at most 0.5)\n", a / b }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min); machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) cores"
