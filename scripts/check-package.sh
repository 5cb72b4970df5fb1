#!/usr/bin/env bash
# Builds the Debian package from a build folder (default ./build) into a
# temporary folder and holds it to lintian at error and warning level.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -B "$out" >/dev/null)
lintian --fail-on error,warning --tag-display-limit 0 "$out"/*.deb
echo "lintian: $(basename "$out"/*.deb) clean at error and warning level"
