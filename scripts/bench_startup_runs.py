#!/usr/bin/env python3
"""The runs of scripts/bench-startup.sh: starts the station RUNS times in its
start folder and, after each start, isql-fb on the same database; prints the
medians and their ratio.

The window is seen by xev listening on the root window for MapNotify: the
wait sleeps in a blocking read, it takes no processor from the station.

usage: bench_startup_runs.py VARMET WORK RUNS
"""
import datetime
import os
import queue
import re
import statistics
import subprocess
import sys
import threading
import time

varmet, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
station_dir = os.path.join(work, "station")
log_path = os.path.join(work, "commands.log")
title = "Станок 1 Varmet"  # what the start folder's INI makes of the window title
protocol_ms = 800.0  # eight start-up commands, 100 ms after each
wait_s = 30.0

# Each line of xev with the time it was read.
xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                       stdout=subprocess.PIPE, text=True, errors="replace")
events = queue.Queue()


def read_events():
    for line in xev.stdout:
        events.put((time.time_ns(), line))


threading.Thread(target=read_events, daemon=True).start()


def window_name(window):
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, errors="replace")
    return info.stdout


def wait_for_window(deadline):
    """The time the station's main window was mapped, or None."""
    mapped_at = None
    while True:
        try:
            stamp, line = events.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            return None
        if line.startswith("MapNotify"):
            mapped_at = stamp
            continue
        match = re.search(r"\bwindow (0x[0-9a-f]+)", line)
        if mapped_at is not None and match:
            if f'"{title}"' in window_name(match.group(1)):
                return mapped_at
            mapped_at = None


def get_all_lines():
    with open(log_path, encoding="utf-8") as log:
        return [line.split("\t")[0] for line in log if line.rstrip("\n").endswith("GET_ALL")]


def wait_for_get_all(count, deadline):
    """The simulator's stamp of the count-th GET_ALL of the log (ms since the epoch)."""
    while time.monotonic() < deadline:
        stamps = get_all_lines()
        if len(stamps) >= count:
            return datetime.datetime.fromisoformat(stamps[count - 1]).timestamp() * 1000
        time.sleep(0.05)  # the stamp is the simulator's: a late look costs nothing
    return None


def isql_attach_and_query():
    engine = dict(os.environ, FIREBIRD=os.path.join(os.environ["FIREBIRD_LOCK"], "engine"))
    started = time.perf_counter_ns()
    done = subprocess.run(["isql-fb", "-q", "-user", "SYSDBA", os.path.join(station_dir, "KV.GDB")],
                          input="select count(*) from GRORDERS;\n", capture_output=True, text=True, env=engine)
    elapsed = (time.perf_counter_ns() - started) / 1e6
    if done.returncode != 0 or "COUNT" not in done.stdout:
        sys.exit("isql-fb failed: " + done.stdout + done.stderr)
    return elapsed


to_get_all, to_window, engine_ms = [], [], []
for run in range(1, runs + 1):
    polls_before = len(get_all_lines())
    while not events.empty():
        events.get_nowait()
    started = time.time_ns()
    station = subprocess.Popen([varmet], cwd=station_dir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + wait_s
    shown = wait_for_window(deadline)
    ready = wait_for_get_all(polls_before + 1, deadline)
    # Its shutdown is no part of this figure.
    station.kill()
    _, errors = station.communicate()
    if shown is None or ready is None:
        sys.exit(f"run {run}: the window or the last start-up command never came\n" + errors.decode(errors="replace"))
    to_get_all.append(ready - started / 1e6 - protocol_ms)
    to_window.append((shown - started) / 1e6 - protocol_ms)
    engine_ms.append(isql_attach_and_query())
xev.kill()


def quantiles(values):
    values = sorted(values)
    p90 = values[min(len(values) - 1, int(round(0.9 * (len(values) - 1))))]
    return statistics.median(values), p90, values[-1], values[0]


print(f"runs={runs}")
for name, values in (("to_get_all", to_get_all), ("to_window_shown", to_window), ("isql_attach_query", engine_ms)):
    median, p90, worst, best = quantiles(values)
    print(f"{name}_ms: median {median:.0f}, p90 {p90:.0f}, max {worst:.0f}, min {best:.0f}")
anchor = statistics.median(engine_ms)
print(f"start-up beyond the protocol's 0.8 s, to GET_ALL: {statistics.median(to_get_all):.0f} ms; "
      f"anchor isql-fb attach and query: {anchor:.0f} ms; "
      f"ratio {statistics.median(to_get_all) / anchor:.2f} (goal at most 2)")
print(f"to the window shown: {statistics.median(to_window):.0f} ms; ratio {statistics.median(to_window) / anchor:.2f}")
