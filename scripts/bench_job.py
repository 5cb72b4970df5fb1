#!/usr/bin/env python3
"""Writes a job folder for the import benchmarks: FILES job files (CP1251,
CRLF) of POSITIONS positions each, every position with two labels, and a
plain picture for each file's first position (what the station shows once
the job is loaded); with
SQL_SCRIPT also an isql script that writes the same rows with the same
statements, values written in, and one COMMIT.

usage: bench_job.py FOLDER FILES POSITIONS [SQL_SCRIPT]
"""
import struct
import sys
import zlib


def write_picture(path, width=120, height=40):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\xff" * 3 * width for _ in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


folder, files, positions = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
script = sys.argv[4] if len(sys.argv) > 4 else None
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
        if script is None:
            continue
        sql.append("INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, num,poz_stiker) VALUES "
                   f"(gen_id(gen_grorders_id, 0), 'X',{n % 7 + 1},{length},640,1,0,{n},{n},{q('A' + str(n))});")
        # The first label runs past the second "#": its twelfth field keeps it.
        first = list(label1); first[11] = "#" + label2[0]
        for label in (first, label2):
            sql.append("INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03, POLE04, POLE05, POLE06, POLE07, "
                       "POLE08, POLE09, POLE10, POLE11, POLE12) VALUES (gen_id(gen_coordinates_id, 0), "
                       + ",".join(q(v) for v in label) + ");")
    write_picture(f"{folder}/{name}_01.png")
    with open(f"{folder}/{name}.txt", "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))
if script is not None:
    sql.append("COMMIT;")
    with open(script, "w", encoding="utf-8") as out:
        out.write("\n".join(sql) + "\n")
