#!/usr/bin/env bash
# Installs what the test dependencies lack for the code checks: clang 14 to
# build the compile database, clang-tidy and clang-format
# (scripts/tidy.sh, scripts/check-format.sh), and llvm-symbolizer for the
# sanitizer run's reports (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang-14 clang-tidy-14 clang-format-14 llvm
