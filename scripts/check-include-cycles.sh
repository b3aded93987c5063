#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when files of src/ include each other in a circle. A header and its .cpp count as one
# unit, so a .cpp whose includes lead back to its own header closes a circle too.
set -euo pipefail
cd "$(dirname "$0")/../src"
# One "from to" pair per project include ("dir/Name.h", as src/ writes them), both without
# extension; tsort reports every circle it meets.
edges=$(grep -rE --include='*.h' --include='*.cpp' '^\s*#\s*include\s*"[^"]+\.h"' . |
  sed -E 's|^\./([^:]+)\.(h\|cpp):\s*#\s*include\s*"([^"]+)\.h".*|\1 \3|' |
  awk '$1 != $2 { print } END { print "platform/Errors platform/Errors" }')
if ! out=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$out" ]; then
  echo "Include cycle in src/:" >&2
  echo "$out" >&2
  exit 1
fi
echo "No include cycle in src/."
