#!/usr/bin/env bash
# Rebuilds the guides' pictures in docs/images from the real station windows:
# a fresh start folder made by the init command, the axis simulator on a
# pseudo-terminal, the sample job, a few positions cut, headless.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target station-screenshots
mkdir -p docs/images
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/tools/screenshots/station-screenshots" docs/images
ls -l docs/images
