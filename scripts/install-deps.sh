#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests and the demo need, only when some are missing.
# Idempotent and quick when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang-format
  libjpeg62-turbo-dev zlib1g-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libfribidi-dev liblcms2-dev fonts-dejavu-core fonts-ipafont-gothic
  # a colour (bitmap-strike) emoji font, for the tests of colour glyphs in labels
  fonts-noto-color-emoji
  qt6-base-dev
  libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev libtiff-dev libwebp-dev
  # the sandbox of the plug-in helper (zorvik-spi-host)
  libseccomp-dev
  xvfb xauth openbox x11-utils
  # the pages in a real browser; the installed desktop entry, metainfo and man pages
  chromium desktop-file-utils appstream man-db
)
# Extra packages for optional targets: `make fuzz` needs clang's runtime, the benchmarks need the
# reference PNG decoders, the whole-run comparison the peers and djpeg.
case "${1:-}" in
  fuzz)  PACKAGES+=(clang libclang-rt-14-dev) ;;
  bench) PACKAGES+=(libpng-dev libspng-dev) ;;
  # the whole-run comparison with other contact-sheet makers (make bench-peers)
  bench-peers) PACKAGES+=(imagemagick graphicsmagick libvips-tools hyperfine time jq
                          libjpeg-turbo-progs) ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
