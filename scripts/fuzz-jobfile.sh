#!/usr/bin/env bash
# Fuzzes the job file parser with libFuzzer (clang-14, address and undefined
# behaviour sanitizers) for a bounded time, seeded with the sample job.
#
# usage: scripts/fuzz-jobfile.sh [SECONDS] [WORK_DIR]
#   SECONDS   fuzzing time (default 30)
#   WORK_DIR  where the binary, the corpus and any crash files go
#             (default build-fuzz under the repository)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
work=$(realpath -m "${2:-$root/build-fuzz}")
mkdir -p "$work/corpus"
cp "$root"/tools/sample-job/*.txt "$work/corpus/"

# The parser alone, compiled with the project's own strictness.
# shellcheck disable=SC2046
clang++-14 -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Wall -Wextra -Werror -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII \
    -I"$root" $(pkg-config --cflags Qt6Core) \
    "$root/jobs/job_file.cpp" "$root/tests/jobs/fuzz/job_file_fuzzer.cpp" \
    $(pkg-config --libs Qt6Core) -o "$work/job_file_fuzzer"

cd "$work"
# AddressSanitizer's own memory grew with the runs: its quarantine of freed
# blocks and its store of the stacks that allocated and freed them passed
# libFuzzer's memory limit after about a million runs, and the run ended as
# out of memory with nothing wrong in the parser (peak 1923 MB after 860 000
# runs). A small quarantine still catches a use right after a free; without
# the stored stacks a report shows where the bad access was, and running the
# binary on the crash file without these options shows the rest.
ASAN_OPTIONS=quarantine_size_mb=16:malloc_context_size=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./job_file_fuzzer -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" corpus
