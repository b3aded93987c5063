#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a target needs, only when some are missing (quick when everything
# is present). Without an argument: what building, installing and running the programs need
# (make build, install, demo). With one, that plus the needs of:
#   test         the tests (GoogleTest, a virtual X display and window manager, a browser for
#                the pages, the validators of the installed files)
#   format       the formatting check (clang-format only)
#   fuzz         the libFuzzer build (clang)
#   bench        the benchmark programs (Google Benchmark, reference PNG decoders)
#   bench-peers  whole runs against other contact-sheet makers
#   deb          the Debian packages: their Build-Depends (debian/control; the test ones unless
#                DEB_BUILD_OPTIONS has nocheck), lintian, and what scripts/check-deb.sh uses
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=(
  build-essential cmake pkg-config
  libjpeg62-turbo-dev zlib1g-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libfribidi-dev liblcms2-dev
  qt6-base-dev
  libcli11-dev
  # the shipped plug-ins
  libgif-dev libtiff-dev libwebp-dev
  # the HEIF/AVIF, JPEG XL and camera RAW plug-ins
  libheif-dev libjxl-dev libraw-dev
  # the sandbox of the plug-in helper (zorvik-spi-host)
  libseccomp-dev
  # not for building: the fonts the sheets' labels and captions are drawn with
  fonts-dejavu-core fonts-ipafont-gothic
)
TEST=(
  libgtest-dev libgmock-dev
  # an independent PNG reader for the PNG sheets
  libpng-dev
  # the window places under a real X server and window manager
  xvfb xauth openbox x11-utils
  # the tests of those plug-ins: the formats' own encoders and decoders
  libheif-examples libjxl-tools libraw-bin
  # the pages in a real browser; the installed desktop entry, metainfo and man pages
  chromium desktop-file-utils appstream man-db
  # a colour (bitmap-strike) emoji font, for the tests of colour glyphs in labels
  fonts-noto-color-emoji
)

mode=${1:-}
PACKAGES=()
case "$mode" in
  "") PACKAGES=("${BUILD[@]}") ;;
  test) PACKAGES=("${BUILD[@]}" "${TEST[@]}") ;;
  format) PACKAGES=(clang-format) ;;
  fuzz) PACKAGES=("${BUILD[@]}" clang libclang-rt-14-dev) ;;
  bench) PACKAGES=("${BUILD[@]}" libbenchmark-dev libpng-dev libspng-dev) ;;
  bench-peers) PACKAGES=("${BUILD[@]}" imagemagick graphicsmagick libvips-tools time
                         libjpeg-turbo-progs libheif-examples) ;;
  # dpkg-buildpackage, dh, lintian; the checks of the installed package
  deb) PACKAGES=(build-essential dpkg-dev debhelper lintian desktop-file-utils appstream man-db
                 bash-completion strace) ;;
  *) echo "install-deps.sh: unknown target '$mode'" >&2; exit 2 ;;
esac

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0
apt_install() {
  if [ "$updated" -eq 0 ]; then
    $SUDO apt-get update -q
    updated=1
  fi
  $SUDO apt-get install -y -q --no-install-recommends "$@"
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  apt_install "${missing[@]}"
fi

# The packages' own build dependencies come from debian/control, the one list of them.
if [ "$mode" = deb ]; then
  profile=""
  [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]] && profile=nocheck
  if ! dpkg-checkbuilddeps ${profile:+-P$profile} debian/control 2>/dev/null; then
    echo "Installing the build dependencies of debian/control"
    [ "$updated" -eq 0 ] && $SUDO apt-get update -q
    $SUDO apt-get build-dep -y -q --no-install-recommends ${profile:+--build-profiles $profile} ./
  fi
fi
