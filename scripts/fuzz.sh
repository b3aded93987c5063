#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every libFuzzer target of a fuzz build for a while each, one after the other.
# Usage: scripts/fuzz.sh BUILD_DIR [SECONDS] [TARGET...]   (default 600 seconds per target, every
# target). Each starts from its checked-in seeds (fuzz/corpus/NAME) and known findings
# (fuzz/crashers/NAME) and keeps what it learns in BUILD_DIR/fuzz-work/NAME-corpus; findings land
# in BUILD_DIR/fuzz-work/NAME-artifacts/ (copy each into fuzz/crashers/NAME/ with its fix).
# Ends with a non-zero status when a target found something.
set -euo pipefail

BUILD="${1:?usage: scripts/fuzz.sh BUILD_DIR [SECONDS] [TARGET...]}"
SECONDS_PER_TARGET="${2:-600}"
[ -n "$SECONDS_PER_TARGET" ] || SECONDS_PER_TARGET=600
shift $(( $# < 2 ? $# : 2 ))
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WORK="$BUILD/fuzz-work"
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(png bmp plugin_dib jpeg settings list page exif icc heif jxl raw)
mkdir -p "$WORK"

status=0
for name in "${TARGETS[@]}"; do
  corpus="$WORK/$name-corpus" artifacts="$WORK/$name-artifacts/"
  mkdir -p "$corpus" "$artifacts"
  for seeds in "$ROOT/fuzz/corpus/$name" "$ROOT/fuzz/crashers/$name"; do
    [ -d "$seeds" ] && find "$seeds" -maxdepth 1 -type f ! -name '.*' -exec cp -n {} "$corpus"/ \;
  done
  options=()
  [ -f "$ROOT/fuzz/dict/$name.dict" ] && options=(-dict="$ROOT/fuzz/dict/$name.dict")
  # libjxl reports every error of damaged input on stderr; libFuzzer keeps its own reports and
  # the sanitizers' when the target's stderr is closed.
  [ "$name" = jxl ] && options+=(-close_fd_mask=2)
  echo "== fuzz_$name for $SECONDS_PER_TARGET s (corpus $corpus, findings in $artifacts)"
  if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
      LSAN_OPTIONS=suppressions="$ROOT/scripts/lsan-suppressions.txt":print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$BUILD/fuzz/fuzz_$name" -max_total_time="$SECONDS_PER_TARGET" -print_final_stats=1 \
        -rss_limit_mb=2560 -timeout=30 -artifact_prefix="$artifacts" "${options[@]}" "$corpus"; then
    echo "== fuzz_$name FOUND SOMETHING: see $artifacts"
    status=1
  fi
done
exit $status
