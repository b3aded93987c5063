#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes a PNG of each window of zorvik under a virtual display into docs/screenshots/.
# Usage: scripts/screenshots.sh [build folder]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -DZORVIK_BUILD_GUI=ON >/dev/null
cmake --build "$build" --target zorvik-screenshots -j "${JOBS:-2}"
xvfb-run -a -s "-screen 0 1920x1200x24" "$build/src/gui/zorvik-screenshots" "$root/docs/screenshots"
