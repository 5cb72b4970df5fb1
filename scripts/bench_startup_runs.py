#!/usr/bin/env python3
"""The runs of scripts/bench-startup.sh: starts the station RUNS times in its
start folder and, after each start, isql-fb on the same database; prints the
medians and their ratio, for the wall time and for the processor time (user +
system) of both, which a loaded machine disturbs much less.

The window is seen by xev listening on the root window for MapNotify: the
wait sleeps in a blocking read, it takes no processor from the station.

usage: bench_startup_runs.py VARMET WORK RUNS
"""
import datetime
import os
import queue
import re
import resource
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


def processor_ms(usage):
    return (usage.ru_utime + usage.ru_stime) * 1000


def isql_attach_and_query():
    """Wall time and processor time (user + system) of one isql-fb run."""
    engine = dict(os.environ, FIREBIRD=os.path.join(os.environ["FIREBIRD_LOCK"], "engine"))
    # No other child of this script ends while isql-fb runs.
    before = processor_ms(resource.getrusage(resource.RUSAGE_CHILDREN))
    started = time.perf_counter_ns()
    done = subprocess.run(["isql-fb", "-q", "-user", "SYSDBA", os.path.join(station_dir, "KV.GDB")],
                          input="select count(*) from GRORDERS;\n", capture_output=True, text=True, env=engine)
    elapsed = (time.perf_counter_ns() - started) / 1e6
    if done.returncode != 0 or "COUNT" not in done.stdout:
        sys.exit("isql-fb failed: " + done.stdout + done.stderr)
    return elapsed, processor_ms(resource.getrusage(resource.RUSAGE_CHILDREN)) - before


to_get_all, to_window, engine_ms = [], [], []
# Processor time (user + system) of each whole station start, until it is
# killed once the window and "GET_ALL" are seen, and of each isql-fb run: it
# depends far less on what else loads the machine than the wall times.
station_cpu, engine_cpu = [], []
for run in range(1, runs + 1):
    polls_before = len(get_all_lines())
    while not events.empty():
        events.get_nowait()
    started = time.time_ns()
    with open(os.path.join(work, "station.err"), "w+b") as errors:
        station = subprocess.Popen([varmet], cwd=station_dir, stdout=subprocess.DEVNULL, stderr=errors)
        deadline = time.monotonic() + wait_s
        shown = wait_for_window(deadline)
        ready = wait_for_get_all(polls_before + 1, deadline)
        # Its shutdown is no part of this figure.
        station.kill()
        _, _, usage = os.wait4(station.pid, 0)
        station.returncode = -9
        errors.seek(0)
        if shown is None or ready is None:
            sys.exit(f"run {run}: the window or the last start-up command never came\n" +
                     errors.read().decode(errors="replace"))
    station_cpu.append(processor_ms(usage))
    to_get_all.append(ready - started / 1e6 - protocol_ms)
    to_window.append((shown - started) / 1e6 - protocol_ms)
    wall, cpu = isql_attach_and_query()
    engine_ms.append(wall)
    engine_cpu.append(cpu)
xev.kill()


def quantiles(values):
    values = sorted(values)
    p90 = values[min(len(values) - 1, int(round(0.9 * (len(values) - 1))))]
    return statistics.median(values), p90, values[-1], values[0]


print(f"runs={runs}")
for name, values in (("to_get_all", to_get_all), ("to_window_shown", to_window), ("isql_attach_query", engine_ms),
                     ("station_processor", station_cpu), ("isql_processor", engine_cpu)):
    median, p90, worst, best = quantiles(values)
    print(f"{name}_ms: median {median:.0f}, p90 {p90:.0f}, max {worst:.0f}, min {best:.0f}")
anchor = statistics.median(engine_ms)
print(f"start-up beyond the protocol's 0.8 s, to GET_ALL: {statistics.median(to_get_all):.0f} ms; "
      f"anchor isql-fb attach and query: {anchor:.0f} ms; "
      f"ratio {statistics.median(to_get_all) / anchor:.2f} (goal at most 2)")
print(f"to the window shown: {statistics.median(to_window):.0f} ms; ratio {statistics.median(to_window) / anchor:.2f}")
print(f"processor time (user + system): station {statistics.median(station_cpu):.0f} ms per start, "
      f"isql-fb {statistics.median(engine_cpu):.0f} ms; ratio {statistics.median(station_cpu) / statistics.median(engine_cpu):.2f}")
