#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make deb: the Debian packages zorvik and zorvik-cli (and their -dbgsym), built with
# `dpkg-buildpackage -us -uc -b` from a fresh copy of the sources in OUT/src (the files git
# tracks or would track, as they are in the working tree), so that no build folder of the working
# tree goes in and the packages land in OUT, which git ignores. Then lintian on the result, whose
# report (informational tags too) is kept in OUT/lintian.txt; an error or a warning fails.
#
# Usage: scripts/build-deb.sh [OUT]   (default build-deb)
# Environment: DEB_BUILD_OPTIONS (nocheck skips the tests; parallel=N, default the cores),
#   CMAKE_FLAGS (passed to the package's CMake configuration, e.g. a compiler launcher).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
version=$(dpkg-parsechangelog -S Version)

rm -rf "$out"
mkdir -p "$out/src"
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$out/src"

options=${DEB_BUILD_OPTIONS:-}
[[ " $options " == *" parallel="* ]] || options="$options parallel=$(nproc)"
echo "dpkg-buildpackage in $out/src (DEB_BUILD_OPTIONS=${options# })"
(cd "$out/src" &&
  DEB_BUILD_OPTIONS="${options# }" ZORVIK_CMAKE_FLAGS="${CMAKE_FLAGS:-}" \
    dpkg-buildpackage -us -uc -b)

changes=$out/zorvik_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
echo "lintian $changes"
status=0
lintian --display-info --fail-on error,warning "$changes" \
  > "$out/lintian.txt" 2>&1 || status=$?
cat "$out/lintian.txt"
[ "$status" -eq 0 ] || { echo "build-deb: lintian found errors or warnings" >&2; exit 1; }
echo "Packages:"
ls -1 "$out"/*.deb
