#!/usr/bin/env bash
# Installs what is needed, builds, and runs the tests headless: the default
# suite, or with --long first the long runs against the simulator process
# (CTest label "long"). Further arguments go to CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
selection=(-LE long)
if [[ "${1:-}" == "--long" ]]; then
  selection=(-L long)
  shift
fi
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --timeout 900 "${selection[@]}" "$@"
