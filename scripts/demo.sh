#!/usr/bin/env bash
# Builds nothing by itself (make demo builds first); shows what the build made.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Built in build/. The sheet demo comes with zorvik-cli make."
