#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make demo runs this after the build: writes small sample pictures of our own (JPEG, PNG, BMP,
# landscape and portrait, a PNG with a transparent colour, names with spaces, non-ASCII letters
# and emoji, a name too long for its cell, a picture of fine lines) and makes sheets with HTML
# pages of them into demo-out/: drawn as by default (smoothly scaled, long names shortened, each
# label in a band under its picture and the caption in a band of its own) and as designed (the
# nearest pixel, long names running on, labels and caption over the pictures); then a sheet of
# today's photo formats read with a fresh home folder, and one of the plug-in world.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${BUILD_DIR:-build}"
CLI="$BUILD/src/cli/zorvik-cli"
SAMPLES="$BUILD/tests/sheets/zorvik-samples"
SPI_SAMPLES="$BUILD/tests/plugins/zorvik-spi-samples"
for program in "$CLI" "$SAMPLES" "$SPI_SAMPLES"; do
  if [ ! -x "$program" ]; then
    echo "demo: $program is missing; run 'make build' first" >&2
    exit 1
  fi
done

rm -rf demo-out
mkdir -p demo-out/home demo-out/sheets
"$SAMPLES" demo-out/pictures
# An empty home folder of its own, so that no settings file of this machine changes the demo.
"$CLI" make --home demo-out/home --out demo-out/sheets --html --size 800x600 --grid 3x2 \
  --space 1 --background '#f4f0e8' --caption "Zorvik demo" --caption-position bottom \
  --prefix demo demo-out/pictures/*
# The same pictures drawn as designed: by the nearest pixel (the fine lines turn solid or into
# moire), long names running on over the next cells, labels over the pictures' bottoms and the
# caption over the lower row.
"$CLI" make --home demo-out/home --out demo-out/sheets --size 800x600 --grid 3x2 --space 1 \
  --background '#f4f0e8' --caption "Zorvik demo: nearest pixel, as designed" \
  --caption-position bottom --nearest --no-elide-labels --overlay-labels --prefix designed \
  demo-out/pictures/*
"$CLI" view --home demo-out/home --size 800x600 --grid 3x2 --at 0 -o demo-out/view.ppm \
  demo-out/pictures/* >/dev/null

# Today's photo formats out of the box: the same fresh home folder (no susieplg.cnf), so JPEG,
# BMP and PNG go to the built-in readers and a HEIC, an AVIF, a JPEG XL picture with alpha, a
# DNG, a WebP and a GIF with transparent corners and a TIFF stored turned to the installed
# plug-ins, in their sandboxed helper. The pictures are written through the formats' own
# libraries by the small sample program.
mkdir -p demo-out/photo-sheets
"$SPI_SAMPLES" demo-out/photo-pictures --photos
echo
"$CLI" plugins --home demo-out/home
"$CLI" make --home demo-out/home --out demo-out/photo-sheets --html --size 800x600 --grid 4x3 \
  --space 1 --background '#5a8f5a' --caption "Zorvik demo: today's photo formats, no configuration" \
  --caption-position bottom --prefix photos demo-out/photo-pictures/phone.heic \
  demo-out/photo-pictures/web.avif demo-out/photo-pictures/disc.jxl \
  demo-out/photo-pictures/camera.dng demo-out/photo-pictures/disc.webp \
  demo-out/photo-pictures/disc.gif demo-out/photo-pictures/turned.tif \
  demo-out/pictures/beach.jpg "demo-out/pictures/transparent disc.png" \
  "demo-out/pictures/old scan.bmp"
test ! -e demo-out/home/susieplg.cnf

# The plug-in world once: a home folder of its own whose susieplg.cnf names the shipped Susie
# plug-ins, so that GIF, TIFF and WebP pictures are read as well (and JPEG and PNG through the
# plug-ins, BMP by the host).
mkdir -p demo-out/susie-home demo-out/susie-sheets
(cd "$BUILD/src/plugins" && pwd) > demo-out/susie-home/susieplg.cnf
"$SPI_SAMPLES" demo-out/susie-pictures
echo
"$CLI" plugins --home demo-out/susie-home
"$CLI" make --home demo-out/susie-home --out demo-out/susie-sheets --html --size 800x600 \
  --grid 4x3 --caption "Zorvik demo: Susie plug-ins" --prefix susie \
  demo-out/susie-pictures/* demo-out/pictures/*

echo
echo "Demo sheets are in demo-out/sheets/:"
echo "  open demo-out/sheets/demo-00000.html in a web browser (Next and Back links chain the"
echo "  pages; click a picture on a sheet to open it),"
echo "  or look at demo-out/sheets/demo-*.jpg directly."
echo "demo-out/sheets/designed-*.jpg are the same sheets drawn as designed (--nearest"
echo "--no-elide-labels --overlay-labels): compare the fine lines, the long name and where the"
echo "labels and the caption go."
echo "The View Only sheet of the same pictures is demo-out/view.ppm; the samples are in"
echo "demo-out/pictures/."
echo "Today's photo formats (HEIC, AVIF, JPEG XL, DNG, transparent WebP and GIF, a turned TIFF),"
echo "read without any configuration, are on demo-out/photo-sheets/photos-00000.jpg."
echo "The plug-in world's sheet (GIF, TIFF and WebP too) is demo-out/susie-sheets/susie-00000.jpg."
