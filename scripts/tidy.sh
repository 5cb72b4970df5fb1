#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the station's own C++
# sources and fails on any finding. The files are those of the build's compile
# database below the source folders: the build's generated moc and resource
# files are not ours, and a test's included .moc file is left out by the
# header filter.
#   scripts/tidy.sh [BUILD_DIR [FILE...]]
# BUILD_DIR defaults to build-clang and is configured with clang 14 when it has
# no compile database yet. Nothing is compiled: the sources include the moc
# files the build generates, so only the moc steps run first (without the
# libraries they would otherwise wait for). FILEs limit the run to those
# sources.
# TIDY_JOBS sets how many clang-tidy run at once (default 2).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-clang}")
shift $(($# > 0 ? 1 : 0))
jobs=${TIDY_JOBS:-2}

for tool in clang-tidy-14 clang++-14 cmake python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-tooling.sh)" >&2; exit 1; }
done

if [ ! -f "$build/compile_commands.json" ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_AUTOGEN_ORIGIN_DEPENDS=OFF >/dev/null
fi
# The moc step of every target: "<target>_autogen" in the build's target list.
mapfile -t moc_steps < <(cmake --build "$build" --target help | sed -n 's/^\(\.\.\. \)\?\([A-Za-z0-9_.-]*_autogen\)\(: .*\)\?$/\2/p')
cmake --build "$build" -j"$jobs" --target "${moc_steps[@]}" >/dev/null

# Every source of the compile database below a source folder, or the FILEs.
sources=$(python3 - "$build/compile_commands.json" "$root" "$@" <<'PY'
import json, os, sys
database, root, wanted = sys.argv[1], sys.argv[2], [os.path.realpath(f) for f in sys.argv[3:]]
folders = ("app", "core", "controller", "database", "jobs", "workflow", "dialogs", "labels", "dashboard", "tools", "tests")
files = sorted({os.path.realpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(database))})
ours = [f for f in files if os.path.relpath(f, root).split(os.sep)[0] in folders]
if wanted:
    missing = [f for f in wanted if f not in ours]
    if missing:
        sys.exit("not in the compile database: " + " ".join(missing))
    ours = wanted
print("\n".join(ours))
PY
)

# One clang-tidy per file; a file's findings are printed together, without
# the count of warnings it hid in Qt's and the system's headers.
tidy_file() {
  local output status=0
  output=$(clang-tidy-14 -p "$TIDY_BUILD" --quiet "$1" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$output" | grep -v '^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$'
  fi
  return "$status"
}
export -f tidy_file
export TIDY_BUILD=$build

count=$(printf '%s\n' "$sources" | wc -l)
status=0
# shellcheck disable=SC2016 # $1 is for the inner bash
printf '%s\n' "$sources" | xargs -d '\n' -P "$jobs" -n 1 bash -c 'tidy_file "$1"' _ || status=$?
if [ "$status" -ne 0 ]; then
  echo "clang-tidy: findings in the files above (files checked: $count)" >&2
  exit 1
fi
echo "clang-tidy: $count files, no findings"
