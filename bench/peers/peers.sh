#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the contact-sheet makers a Zorvik user would pick instead on one folder of pictures, for
# the job zorvik-cli is timed on: sheets of 1600x1200 in a grid of 8x6 (cells of 200x200), white,
# JPEG quality 50, each file name under its picture (a 200x181 box over a 19-pixel label line).
#
# Usage: bench/peers/peers.sh CORPUS OUT
#   CORPUS  a folder of pictures (bench/peers/corpus.sh makes them), taken in LC_ALL=C name order;
#           the names must not hold blanks (vips arrayjoin takes a blank-separated list)
#   OUT     made when missing: OUT/VARIANT/ holds the sheets of the last run and its logs
# Environment: RUNS (timed runs per variant after one warm-up, default 3), ONLY (an extended
#   regex: the variants to run, default all).
# Prints one line per variant: its name, the median wall time in seconds and the largest peak RSS
# of a run in KiB (GNU time: the largest single process), or FAIL and the reason.
#
# The variants:
#   vips-label   libvips: vipsthumbnail shrinks on load, two processes of one thread at once
#                (quicker here than one process of vips's own threads), then per sheet
#                arrayjoin puts the thumbnails in their cells and one text image of all the
#                names, folded into the grid, is drawn over them
#   im6-label    ImageMagick 6 montage under Debian's stock resource policy, with the JPEG
#                shrink-on-load hint and a read size per file (without them montage decodes every
#                photo at full size and runs out of the policy's memory)
#   gm-label     GraphicsMagick montage with its JPEG size hint
set -euo pipefail
export LC_ALL=C

[ $# -eq 2 ] || { echo "usage: $0 CORPUS OUT" >&2; exit 2; }
corpus=$(realpath "$1")
out=$(realpath -m "$2")
runs=${RUNS:-3}
only=${ONLY:-.}
for tool in vips vipsthumbnail montage gm; do
  command -v "$tool" >/dev/null ||
    { echo "peers: $tool is missing (apt-get install libvips-tools imagemagick graphicsmagick)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "peers: /usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

shopt -s nullglob
files=("$corpus"/*)
[ ${#files[@]} -gt 0 ] || { echo "peers: no pictures in $corpus" >&2; exit 2; }
cells=48
sheets=$(((${#files[@]} + cells - 1) / cells))
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Each variant is a function VARIANT SHEETS_FOLDER WORK_FOLDER that writes sheet-N.jpg.
vips_label() {
  local sheets_dir=$1 work=$2 s
  local batch=$(((${#files[@]} + 3) / 4))
  printf '%s\0' "${files[@]}" |
    xargs -0 -P 2 -n "$batch" vipsthumbnail --vips-concurrency=1 -s 200x181 \
      -o "$work/%s.ppm[background=255]"
  for ((s = 0; s < sheets; s++)); do
    local part=("${files[@]:s*cells:cells}") thumbs=() names="" f base
    for f in "${part[@]}"; do
      base=${f##*/}
      thumbs+=("$work/${base%.*}.ppm")
      names+="${base}"$'\n'
    done
    names=${names%$'\n'}
    names=${names//&/&amp;}
    names=${names//</&lt;}
    # The names, one line each every 200 pixels (13-pixel lines, 187 between), centred in a
    # 200-pixel column and moved down into the label line of their cell, then cut into 200-pixel
    # tiles that are laid out 8 across: the labels of the sheet, as ink.
    vips text "$work/text.v" "$names" --font "DejaVu Sans 10" --align centre --spacing 187
    local width
    width=$(vipsheader -f width "$work/text.v")
    vips embed -- "$work/text.v" "$work/column.v" $(((200 - width) / 2)) 184 200 $((cells * 200))
    vips grid "$work/column.v" "$work/ink.v" 200 8 6
    # The thumbnails centred in their cells, raised 9 pixels into the 200x181 box.
    vips arrayjoin "${thumbs[*]}" "$work/cells.v" --across 8 --hspacing 200 --vspacing 200 \
      --halign centre --valign centre --background 255
    vips embed --extend background --background 255 -- "$work/cells.v" "$work/sheet.v" \
      0 -9 1600 1200
    vips subtract "$work/sheet.v" "$work/ink.v" "$sheets_dir/sheet-$s.jpg[Q=50]"
  done
}

im6_label() {
  local sheets_dir=$1
  montage -define jpeg:size=400x400 -label '%f' "${files[@]/%/[200x181]}" -tile 8x6 \
    -geometry 200x181+0+0 -background white -quality 50 "$sheets_dir/sheet-%d.jpg"
}

gm_label() {
  local sheets_dir=$1
  gm montage -size 400x400 -tile 8x6 -geometry 200x181+0+0 -background white -quality 50 \
    +adjoin -font "$font" -label '%f' "${files[@]}" "$sheets_dir/sheet-%d.jpg"
}

median() {
  sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2];
    else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# The sheets a run wrote: as many as the pictures fill, each 1600 wide (a shorter last sheet is
# allowed: gm cuts it to the rows it uses).
check_sheets() {
  local dir=$1 n=0 f
  for f in "$dir"/sheet-*.jpg; do
    [ "$(vipsheader -f width "$f" 2>/dev/null)" = 1600 ] || { echo "$f is not 1600 wide"; return 1; }
    n=$((n + 1))
  done
  [ "$n" -eq "$sheets" ] || { echo "$n sheets, $sheets wanted"; return 1; }
}

mkdir -p "$out"
echo "# $corpus: ${#files[@]} pictures, $sheets sheet(s); $runs runs after a warm-up" >&2
for variant in vips-label im6-label gm-label; do
  [[ $variant =~ $only ]] || continue
  dir=$out/$variant
  rm -rf "$dir"
  mkdir -p "$dir"
  log=$dir/time.log
  status=ok
  for ((i = 0; i <= runs; i++)); do
    rm -rf "$dir/sheets" "$dir/work"
    mkdir -p "$dir/sheets" "$dir/work"
    target=$log
    ((i == 0)) && target=/dev/null  # the warm-up
    if ! /usr/bin/time -f '%e %M' -a -o "$target" \
      bash -c "set -euo pipefail; $(declare -f "${variant//-/_}"); \
        $(declare -p files cells sheets font); ${variant//-/_} \"\$1\" \"\$2\"" \
        _ "$dir/sheets" "$dir/work" \
      > "$dir/run.out" 2> "$dir/run.err"; then
      status="FAIL (exit status; $dir/run.err)"
      break
    fi
  done
  if [ "$status" = ok ] && ! reason=$(check_sheets "$dir/sheets"); then
    status="FAIL ($reason)"
  fi
  rm -rf "$dir/work"
  if [ "$status" = ok ]; then
    printf '%s %s %s\n' "$variant" "$(awk '{print $1}' "$log" | median)" \
      "$(awk '$2 > m {m = $2} END {print m}' "$log")"
  else
    printf '%s %s\n' "$variant" "$status"
  fi
done
