#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while each.
# Usage: scripts/fuzz.sh BUILD_DIR [SECONDS]   (default 600 seconds per target)
set -euo pipefail

BUILD="${1:?usage: scripts/fuzz.sh BUILD_DIR [SECONDS]}"
SECONDS_PER_TARGET="${2:-600}"
[ -n "$SECONDS_PER_TARGET" ] || SECONDS_PER_TARGET=600
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WORK="$BUILD/fuzz-work"
mkdir -p "$WORK"

run_target() {
  local name="$1" seeds="$2"
  local corpus="$WORK/$name-corpus" artifacts="$WORK/$name-artifacts/"
  mkdir -p "$corpus" "$artifacts"
  # Seeds: the generated ones plus any kept in fuzz/corpus.
  [ -n "$seeds" ] && [ -x "$seeds" ] && "$seeds" "$corpus"
  [ -d "$ROOT/fuzz/corpus" ] && cp -n "$ROOT"/fuzz/corpus/* "$corpus"/ 2>/dev/null || true
  echo "== $name for $SECONDS_PER_TARGET s (corpus $corpus, findings in $artifacts)"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BUILD/fuzz/$name" -max_total_time="$SECONDS_PER_TARGET" -print_final_stats=1 \
      -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$artifacts" "$corpus"
}

run_target fuzz_png "$BUILD/fuzz/fuzz_png_seeds"
