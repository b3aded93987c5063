#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The photo corpus of the whole-run benchmarks: real photos of all sizes from five Debian
# wallpaper packages, fetched with `apt-get download` (no root needed) and unpacked once.
#
# Usage: bench/peers/corpus.sh [DATA]   (default bench-data, which git ignores)
# Makes, in DATA/corpus/:
#   all.txt       every regular .jpg/.jpeg/.png file of the packages, LC_ALL=C sorted by path
#   jpg48/        links to the first 48 JPEG files of that list (400x250 .. 6000x4000, 14 of them
#                 progressive, 3 grey)
#   mixed96/      links to the first 96 JPEG and PNG files (50 JPEG, 46 PNG)
#   heic48/       the photos of jpg48 encoded as HEIC by heif-enc (libheif-examples), quality 80,
#                 x265 preset ultrafast (quick to make; decoding costs about the same),
#                 named as in jpg48 with .heic (a grey photo comes out in colour)
#   SET.sizes     "name WxH bytes" per file and a TOTAL line
# The links are named NNN-<path>.<ext> with '/' as '_': the number keeps the list's order for any
# tool that sorts names, and many wallpapers share a file name. Safe to run again: what is there
# is kept (downloads, unpacked trees, complete sets).
set -euo pipefail
export LC_ALL=C
data=$(realpath -m "${1:-bench-data}")
debs=$data/debs
tree=$data/tree
corpus=$data/corpus
packages=(plasma-workspace-wallpapers mate-backgrounds ukui-wallpapers lomiri-wallpapers-20.04
  gnome-backgrounds)
mkdir -p "$debs" "$tree" "$corpus"

fetch=()
for p in "${packages[@]}"; do
  compgen -G "$debs/${p}_*.deb" >/dev/null || fetch+=("$p")
done
if [ ${#fetch[@]} -gt 0 ]; then
  echo "corpus: downloading ${fetch[*]}"
  # an old or missing package list: update it once and try again
  (cd "$debs" && apt-get download "${fetch[@]}") ||
    { apt-get update -q && (cd "$debs" && apt-get download "${fetch[@]}"); }
fi
for deb in "$debs"/*.deb; do
  done_mark=$tree/.unpacked-$(basename "$deb")
  [ -e "$done_mark" ] && continue
  dpkg-deb -x "$deb" "$tree"
  touch "$done_mark"
done

find "$tree" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.png' \) | sort \
  > "$corpus/all.txt.new"
mv "$corpus/all.txt.new" "$corpus/all.txt"
echo "corpus: $(wc -l < "$corpus/all.txt") pictures in the packages"

# link_name N PATH: NNN-<path below usr/share, '/' as '_'>.<extension in lower case>
link_name() {
  local path=${2#"$tree"/} ext=${2##*.}
  path=${path#usr/share/}
  path=${path%.*}
  printf '%03d-%s.%s' "$1" "${path//\//_}" "${ext,,}"
}

# make_set NAME COUNT EXTENSIONS (an extended regex of the extensions)
make_set() {
  local name=$1 count=$2 extensions=$3 dir=$corpus/$1 n=0 file
  if [ -d "$dir" ] && [ "$(find "$dir" -maxdepth 1 -type l | wc -l)" -eq "$count" ]; then
    echo "corpus: $name is complete"
  else
    rm -rf "$dir" "$corpus/$name.sizes"
    mkdir -p "$dir"
    while IFS= read -r file; do
      n=$((n + 1))
      ln -s "$file" "$dir/$(link_name "$n" "$file")"
    done < <(grep -i -E "\.($extensions)\$" "$corpus/all.txt" | head -n "$count")
    [ "$n" -eq "$count" ] || { echo "corpus: $name: only $n pictures, $count wanted" >&2; exit 1; }
    echo "corpus: made $name ($n pictures)"
  fi
  if [ ! -s "$corpus/$name.sizes" ]; then
    # identify -ping reads the headers only
    for file in "$dir"/*; do
      printf '%s %s %s\n' "${file##*/}" \
        "$(identify -ping -format '%wx%h' "${file}[0]" 2>/dev/null || echo '?')" \
        "$(stat -L -c %s "$file")"
    done > "$corpus/$name.sizes.new"
    awk '{bytes += $3; split($2, wh, "x"); pixels += wh[1] * wh[2]}
         END {printf "TOTAL files=%d bytes=%d megapixels=%.1f\n", NR, bytes, pixels / 1e6}' \
      "$corpus/$name.sizes.new" >> "$corpus/$name.sizes.new"
    mv "$corpus/$name.sizes.new" "$corpus/$name.sizes"
  fi
  echo "corpus: $name: $(tail -n 1 "$corpus/$name.sizes")"
}

make_set jpg48 48 'jpe?g'
make_set mixed96 96 'jpe?g|png'

# make_heic_set NAME FROM: every picture of the set FROM encoded as HEIC, as a phone stores it.
make_heic_set() {
  local name=$1 from=$corpus/$2 dir=$corpus/$1 file target n=0
  command -v heif-enc >/dev/null ||
    { echo "corpus: heif-enc is missing (apt-get install libheif-examples)" >&2; exit 1; }
  mkdir -p "$dir"
  for file in "$from"/*; do
    target=$dir/$(basename "${file%.*}").heic
    n=$((n + 1))
    [ -s "$target" ] && continue
    heif-enc -q 80 -p preset=ultrafast -o "$target.new" "$(realpath "$file")" >/dev/null
    mv "$target.new" "$target"
  done
  echo "corpus: $name: $n pictures"
  if [ ! -s "$corpus/$name.sizes" ]; then
    for file in "$dir"/*; do
      printf '%s %s %s\n' "${file##*/}" \
        "$(vipsheader -f width "$file")x$(vipsheader -f height "$file")" "$(stat -c %s "$file")"
    done > "$corpus/$name.sizes.new"
    awk '{bytes += $3; split($2, wh, "x"); pixels += wh[1] * wh[2]}
         END {printf "TOTAL files=%d bytes=%d megapixels=%.1f\n", NR, bytes, pixels / 1e6}' \
      "$corpus/$name.sizes.new" >> "$corpus/$name.sizes.new"
    mv "$corpus/$name.sizes.new" "$corpus/$name.sizes"
  fi
}
make_heic_set heic48 jpg48
