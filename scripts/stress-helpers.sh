#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Many reader threads on the sandboxed plug-in helpers: RUNS (default 100) runs of zorvik-cli make
# --jobs JOBS (default 8) over 24 GIF pictures read by the shipped GIF plug-in in its helpers.
# Every picture must be read in every run; prints how many runs lost pictures, how many pictures
# were not read and why, and fails when any was not.
#
# Usage: stress-helpers.sh [BUILD_DIR]   (default build; needs zorvik-cli, zorvik-spi-host, the
#        shipped plug-ins and zorvik-spi-samples built there)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
CLI=$BUILD/src/cli/zorvik-cli
PLUGINS=$BUILD/src/plugins
SAMPLES=$BUILD/tests/plugins/zorvik-spi-samples
RUNS=${RUNS:-100}
JOBS=${JOBS:-8}
PICTURES=24
for f in "$CLI" "$SAMPLES" "$PLUGINS/gif.spi"; do
    [[ -e $f ]] || { echo "stress-helpers.sh: $f is not built" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/pictures" "$work/samples"
printf '%s\n' "$PLUGINS" > "$work/home/susieplg.cnf"
# The sample GIF (made with giflib) under 24 names: the reads, not the pictures, are the test.
"$SAMPLES" "$work/samples"
for ((i = 1; i <= PICTURES; i++)); do
    cp "$work/samples/rings.gif" "$(printf '%s/pictures/g%02d.gif' "$work" "$i")"
done

lossy=0
unread=0
: > "$work/reasons"
for ((run = 1; run <= RUNS; run++)); do
    rm -rf "$work/out"
    mkdir -p "$work/out"
    status=0
    "$CLI" make --home "$work/home" --plugins-in-helper --jobs "$JOBS" --grid 6x4 --out "$work/out" \
        "$work/pictures"/*.gif > /dev/null 2> "$work/err" || status=$?
    # One line "zorvik-cli: NAME: REASON" per picture not read.
    lost=$(grep -c '^zorvik-cli: .*\.gif: ' "$work/err" || true)
    if ((status != 0 || lost > 0)); then
        lossy=$((lossy + 1))
        unread=$((unread + lost))
        sed -E 's/^zorvik-cli: [^:]*\.gif: //' "$work/err" >> "$work/reasons"
        echo "run $run: exit status $status, $lost picture(s) not read" >&2
    fi
done
echo "$RUNS runs of $PICTURES GIF pictures, --jobs $JOBS, plug-ins in helpers:" \
    "$lossy run(s) lost pictures, $unread picture(s) not read"
if [[ -s $work/reasons ]]; then
    sort "$work/reasons" | uniq -c | sort -rn
fi
((lossy == 0))
