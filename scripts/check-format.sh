#!/usr/bin/env bash
# Checks that every tracked C++ file holds to .clang-format; changes nothing.
# A file it names is put right with: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format-14 >/dev/null || { echo "needs clang-format-14 (scripts/install-tooling.sh)" >&2; exit 1; }
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format-14 --dry-run --Werror; then
  echo "clang-format: the files above differ from .clang-format" >&2
  exit 1
fi
echo "clang-format: every file holds to .clang-format"
