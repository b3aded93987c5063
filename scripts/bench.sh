#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark program of a benchmark build (make bench) one after the other.
# Usage: scripts/bench.sh BUILD_DIR [extra Google Benchmark options...]
set -euo pipefail

BUILD="${1:?usage: scripts/bench.sh BUILD_DIR [options...]}"
shift
found=0
while IFS= read -r program; do
  found=1
  echo "== $(basename "$program")"
  "$program" "$@"
done < <(find "$BUILD/bench" -maxdepth 1 -type f -executable 2>/dev/null | sort)
if [ "$found" -eq 0 ]; then
  echo "no benchmark programs in $BUILD/bench (configure with -DZORVIK_BUILD_BENCH=ON)" >&2
  exit 1
fi
