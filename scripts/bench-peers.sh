#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make bench-peers: a whole run of zorvik-cli make against the contact-sheet makers users would
# pick instead, on real photos. Builds the corpus (Debian wallpaper packages, bench/peers/corpus.sh)
# into bench-data/, times the peers (bench/peers/peers.sh) and zorvik-cli back to back (medians
# of RUNS, default 3) and prints each variant's wall time as a ratio of the libvips pipeline's,
# with peak RSS.
#
# Usage: bench-peers.sh BUILD_DIR        (a Release build holding src/cli/zorvik-cli, its helper
#                                         and plug-ins)
# Environment: RUNS, SETS (default "jpg48 mixed96 heic48"; heic48 is read by zorvik-cli through the
#   installed plug-ins, with a fresh home folder), PEERS (a regex of peer variants, default
#   the libvips pipeline and ImageMagick with its read-size hint; gm-label adds GraphicsMagick),
#   ZORVIK_VARIANTS (default "default nearest jobs1 djpeg": the default drawing, the designed one
#   with --nearest --no-elide-labels --overlay-labels, one core, and djpeg of the same files),
#   BASELINE_CLI (another zorvik-cli, e.g. an older build, timed as variant "baseline").
# The machine may be shared: only ratios measured in one sitting mean anything.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-release}
CLI=$(realpath "$BUILD/src/cli/zorvik-cli")
RUNS=${RUNS:-3}
SETS=${SETS:-jpg48 mixed96 heic48}
PEERS=${PEERS:-'^(vips-label|im6-label)$'}
ZORVIK_VARIANTS=${ZORVIK_VARIANTS:-default nearest jobs1 djpeg}
[[ -n ${BASELINE_CLI:-} ]] && ZORVIK_VARIANTS="baseline $ZORVIK_VARIANTS"
DATA=$(realpath -m bench-data)
export LC_ALL=C

bash bench/peers/corpus.sh "$DATA" >&2

median() { sort -g | awk '{a[NR] = $1} END {if (NR % 2) print a[(NR + 1) / 2]; else printf "%.3f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# time_runs NAME CMD...: RUNS timed runs after one warm-up, each into an empty sheet folder;
# prints "median_s max_rss_kib".
time_runs() {
    local name=$1; shift
    local log="$DATA/out/$set/$name.time" i
    rm -f "$log"
    rm -rf "$out/zorvik"; mkdir -p "$out/zorvik"
    "$@" >/dev/null 2>&1 || { echo "FAIL 0"; return; }
    for ((i = 0; i < RUNS; i++)); do
        rm -rf "$out/zorvik"; mkdir -p "$out/zorvik"
        /usr/bin/time -f '%e %M' -a -o "$log" "$@" >/dev/null 2>&1 || { echo "FAIL 0"; return; }
    done
    printf '%s %s\n' "$(awk '{print $1}' "$log" | median)" "$(awk '$2 > m {m = $2} END {print m}' "$log")"
}

for set in $SETS; do
    corpus=$DATA/corpus/$set
    out=$DATA/out/$set
    mkdir -p "$out"
    files=("$corpus"/*)
    echo "# $set: ${#files[@]} files; $(tail -n 1 "$DATA/corpus/$set.sizes")"
    declare -A secs=() rss=()
    # the peers
    RUNS=$RUNS ONLY=$PEERS bash bench/peers/peers.sh "$corpus" "$out/peers" 2>/dev/null \
        > "$out/peers.txt" || true
    while read -r name s r; do secs[$name]=$s; rss[$name]=$r; done < "$out/peers.txt"
    # zorvik-cli
    home=$out/home
    rm -rf "$home"; mkdir -p "$home"
    job=(make --home "$home" --size 1600x1200 --grid 8x6 --quality 50 --names --out "$out/zorvik")
    for v in $ZORVIK_VARIANTS; do
        case $v in
            default) read -r s r < <(time_runs "zorvik-$v" "$CLI" "${job[@]}" "${files[@]}") ;;
            baseline) read -r s r < <(time_runs "zorvik-$v" "$BASELINE_CLI" "${job[@]}" "${files[@]}") ;;
            nearest) read -r s r < <(time_runs "zorvik-$v" "$CLI" "${job[@]}" --nearest --no-elide-labels --overlay-labels "${files[@]}") ;;
            jobs1) read -r s r < <(time_runs "zorvik-$v" taskset -c 0 "$CLI" "${job[@]}" --jobs 1 "${files[@]}") ;;
            djpeg)
                # the floor for one core: decoding the same JPEGs one after the other
                jpegs=(); for f in "${files[@]}"; do [[ ${f,,} =~ \.jpe?g$ ]] && jpegs+=("$f"); done
                [[ $set == jpg48 ]] || continue
                read -r s r < <(time_runs djpeg-1core taskset -c 0 bash -c 'for f; do djpeg -outfile /dev/null "$f"; done' _ "${jpegs[@]}")
                v=djpeg-1core ;;
        esac
        [[ $v == djpeg-1core ]] || v=zorvik-$v
        secs[$v]=$s; rss[$v]=$r
    done
    base=${secs[vips-label]:-}
    printf '%-34s %9s %9s %12s\n' variant median_s x_vips peak_rss_MiB
    for name in "${!secs[@]}"; do
        s=${secs[$name]}
        ratio=-
        [[ $s != FAIL && -n $base && $base != FAIL ]] && ratio=$(awk -v a="$s" -v b="$base" 'BEGIN {printf "%.2f", a / b}')
        printf '%-34s %9s %9s %12s\n' "$name" "$s" "$ratio" "$(awk -v k="${rss[$name]}" 'BEGIN {printf "%.0f", k / 1024}')"
    done | sort
    if [[ -n ${secs[zorvik-jobs1]:-} && -n ${secs[djpeg-1core]:-} ]]; then
        awk -v a="${secs[zorvik-jobs1]}" -v b="${secs[djpeg-1core]}" \
            'BEGIN {printf "one core: zorvik-cli --jobs 1 / djpeg = %.2f\n", a / b}'
    fi
    unset secs rss
done
