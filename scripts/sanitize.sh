#!/usr/bin/env bash
# Builds the station, its tools and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) into a build folder of their own and runs
# the default suite headless (ctest -LE long). The first report of either
# sanitizer ends the process it is in, so the test fails.
#   scripts/sanitize.sh [BUILD_DIR [CTEST_ARGUMENTS...]]
# BUILD_DIR defaults to build-sanitize. SANITIZE_JOBS sets how many compile
# jobs and tests run at once (default: the machine's cores).
#
# Leaks are looked for as well. Qt and Firebird keep some memory to the end
# of the process on purpose; scripts/sanitize-leaks.supp names only those
# libraries' own allocations, each with why it is not ours.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-sanitize}")
shift $(($# > 0 ? 1 : 0))
jobs=${SANITIZE_JOBS:-$(nproc)}

for tool in clang clang++ llvm-symbolizer cmake; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-tooling.sh)" >&2; exit 1; }
done

sanitizers="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$jobs"

# Every process of the suite reads these, the station and simulator
# processes that tests start included.
export QT_QPA_PLATFORM=offscreen
export ASAN_SYMBOLIZER_PATH
ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
# intercept_tls_get_addr=0: up to LLVM 16 the runtime takes some dynamic TLS
# blocks of libraries loaded later (Qt's plugins, Firebird's engine) for
# glibc 2.19's and reads past them, and the leak check's tracer then
# crashes now and then at exit (seen in 1 of about 70 test processes here).
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:report_error_type=1"
cd "$build"
# The sanitizers make the processes several times slower than the suite's
# usual timeouts allow for.
ctest -LE long --output-on-failure --timeout 1800 -j"$jobs" "$@"
