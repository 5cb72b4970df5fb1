#!/usr/bin/env bash
# Fuzzes the controller packet splitter and status report reader with
# clang's libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer,
# for a bounded time.
#   scripts/fuzz-packets.sh [seconds] [build-dir]
# New inputs found go to the build folder's corpus; a crash leaves its input
# there as crash-* and makes the script fail.
set -euo pipefail

seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${2:-$root/build-fuzz}")

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target packet_fuzzer -j2

mkdir -p "$build/corpus"
cd "$build"
# 4 KB inputs reach past the 1024-character pending limit several times.
# The sanitizer's own memory kept small, as in fuzz-jobfile.sh: otherwise long
# runs end out of memory with nothing wrong in the code under test.
ASAN_OPTIONS=quarantine_size_mb=16:malloc_context_size=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./packet_fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/" corpus "$root/tests/fuzz/corpus"
