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
python3 - "$work/job" "$work/load.sql" "$files" "$positions" <<'PY'
import sys
folder, script, files, positions = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
sql = ["SET AUTODDL OFF;", "Delete from GRORDERS;"]
q = lambda s: "'" + s.replace("'", "''") + "'"
for f in range(files):
    name = f"{300000 + f}"
    comment = f"{name};6000;3210;1;4M1;ООО «Стекло-Сервис»"
    lines = [comment]
    sql.append(f"INSERT INTO GRORDERS (NAME, DATECREATED) VALUES ({q(name)},current_timestamp);")
    sql.append(f"update grorders g set g.rcomment = {q(comment)} where g.grordersid = gen_id(gen_grorders_id,0);")
    for n in range(1, positions + 1):
        length = 150 + (n * 37 + f * 11) % 5850
        label1 = [str(length), "640", name, str(n), "ООО «Стекло-Сервис»", "Заказ", "4M1", "17.01.2024", "Стеклопакет", "", "", ""]
        label2 = list(label1); label2[8] = "Второй экземпляр"
        lines.append(f"{n % 7 + 1};X{length};640;1;0;{n}*A{n}#" + ";".join(label1) + "#" + ";".join(label2))
        sql.append("INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, num,poz_stiker) VALUES "
                   f"(gen_id(gen_grorders_id, 0), 'X',{n % 7 + 1},{length},640,1,0,{n},{n},{q('A' + str(n))});")
        # The first label runs past the second "#": its twelfth field keeps it.
        first = list(label1); first[11] = "#" + label2[0]
        for label in (first, label2):
            sql.append("INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03, POLE04, POLE05, POLE06, POLE07, "
                       "POLE08, POLE09, POLE10, POLE11, POLE12) VALUES (gen_id(gen_coordinates_id, 0), "
                       + ",".join(q(v) for v in label) + ");")
    with open(f"{folder}/{name}.txt", "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))
sql.append("COMMIT;")
with open(script, "w", encoding="utf-8") as out:
    out.write("\n".join(sql) + "\n")
PY

import_cmd=("$varmet" --import "$work/job" --dir)

fresh_station() {
    rm -rf "$work/station"
    "$varmet" --init-db "$work/station" >/dev/null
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

    fresh_station
    start=$(seconds)
    isql-fb -q -user SYSDBA -ch UTF8 "$work/station/KV.GDB" -i "$work/load.sql" >"$work/isql.out" 2>&1
    isql_times+=("$(since "$start")")
    if [ -s "$work/isql.out" ]; then cat "$work/isql.out" >&2; exit 1; fi
done

rows=$((files * positions))
orders=$(wc -l <"$work/import.out")
[ "$orders" -eq "$files" ] || { echo "import listed $orders orders, expected $files" >&2; exit 1; }
imp=$(best "${import_times[@]}")
eng=$(best "${isql_times[@]}")
printf 'files %d, positions %d, labels %d\n' "$files" "$rows" $((rows * 2))
printf 'import (%s): %.2f s\n' "$(basename "${import_cmd[0]}")" "$imp"
printf 'isql-fb one transaction: %.2f s\n' "$eng"
awk -v a="$imp" -v b="$eng" 'BEGIN { printf "ratio import / isql-fb: %.2f\n", a / b }'
