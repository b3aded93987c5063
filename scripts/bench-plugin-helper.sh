#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The cost of the sandboxed plug-in helper: zorvik-cli make through the shipped plug-ins (a home
# folder whose susieplg.cnf names them) with the plug-ins in helper processes and in process,
# runs interleaved, medians of RUNS (default 3) per set of the photo corpus (bench/peers/corpus.sh,
# which make bench-peers runs too, into bench-data/corpus).
#
# Usage: bench-plugin-helper.sh [BUILD_DIR]   (default build); FLAGS adds make flags (--jobs 1)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
CLI=$BUILD/src/cli/zorvik-cli
PLUGINS=$BUILD/src/plugins
RUNS=${RUNS:-3}
SETS=${SETS:-jpg48 mixed96}
DATA=$(realpath -m bench-data)
export LC_ALL=C
bash bench/peers/corpus.sh "$DATA" >&2

median() { sort -g | awk '{a[NR] = $1} END {if (NR % 2) print a[(NR + 1) / 2]; else printf "%.3f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

for set in $SETS; do
    out=$DATA/out/helper-$set
    home=$out/home
    rm -rf "$out"; mkdir -p "$home"
    printf '%s\n' "$PLUGINS" > "$home/susieplg.cnf"
    files=("$DATA/corpus/$set"/*)
    job=(make --home "$home" --size 1600x1200 --grid 8x6 --quality 50 --names --out "$out/sheets")
    declare -A log=([helper]="$out/helper.time" [inprocess]="$out/inprocess.time")
    for ((i = 0; i <= RUNS; i++)); do
        for mode in helper inprocess; do
            flag=--plugins-in-helper
            [[ $mode == inprocess ]] && flag=--plugins-in-process
            rm -rf "$out/sheets"; mkdir -p "$out/sheets"
            # run 0 warms the caches and is not counted
            target=/dev/null
            ((i > 0)) && target=${log[$mode]}
            /usr/bin/time -f '%e %M' -a -o "$target" "$CLI" "${job[@]}" ${FLAGS:-} $flag "${files[@]}" \
                >/dev/null 2>"$out/$mode.err" || true
        done
    done
    h=$(awk '{print $1}' "${log[helper]}" | median)
    p=$(awk '{print $1}' "${log[inprocess]}" | median)
    printf '%s: %d files  helper %ss  in process %ss  helper/in process %s  (unread: %d, %d)\n' \
        "$set" "${#files[@]}" "$h" "$p" "$(awk -v h="$h" -v p="$p" 'BEGIN {printf "%.3f", h / p}')" \
        "$(wc -l < "$out/helper.err")" "$(wc -l < "$out/inprocess.err")"
done
