#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a user gets them. Builds them (make deb: DEB_BUILD_OPTIONS and
# CMAKE_FLAGS as given; SKIP_BUILD=1 takes those in build-deb/ as they are), installs them with
# apt (which resolves their dependencies), then checks the installed programs:
#   - zorvik-cli plugins --enable names the installed plug-ins and helper, and zorvik-cli make
#     reads GIF, TIFF and WebP pictures through them in the sandboxed helper (strace shows which
#     helper program ran);
#   - a copy of the installed tree under another prefix runs its own helper, not the system's;
#   - no installed file names the folder the packages were built in;
#   - man zorvik-cli, the bash completion (loaded on demand as bash-completion does),
#     desktop-file-validate and appstreamcli validate, zorvik --version without a display;
# then purges both packages and checks that none of their files or folders is left.
# Runs as root or through sudo; zorvik and zorvik-cli are not installed afterwards (any installed
# before are purged first).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
fail() { echo "check-deb: FAILED: $*" >&2; exit 1; }

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  make deb
else
  bash scripts/install-deps.sh deb
fi
out=$root/build-deb
debs=()
for package in zorvik zorvik-cli; do
  deb=$(ls "$out/${package}_"*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || fail "no ${package}_*.deb in $out (run make deb)"
  debs+=("$deb")
done

work=$(mktemp -d)
cleanup() {
  $SUDO apt-get purge -y -q zorvik zorvik-cli >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The sample GIF, TIFF and WebP pictures, from the small program of tests/plugins (only it is
# built, in a folder of its own).
step "sample pictures"
cmake -S . -B "$out/samples" -DZORVIK_BUILD_TESTS=OFF -DZORVIK_BUILD_GUI=OFF ${CMAKE_FLAGS:-} \
  >/dev/null
cmake --build "$out/samples" --target zorvik-spi-samples -j "$(nproc)" >/dev/null
mkdir -p "$work/pictures"
"$out/samples/tests/plugins/zorvik-spi-samples" "$work/pictures"
ls "$work/pictures"

step "apt-get install ${debs[*]##*/}"
$SUDO apt-get purge -y -q zorvik zorvik-cli >/dev/null 2>&1 || true
$SUDO apt-get install -y -q --no-install-recommends "${debs[@]}"
mapfile -t files < <(dpkg -L zorvik zorvik-cli | sort -u)
for f in /usr/bin/zorvik /usr/bin/zorvik-cli /usr/libexec/zorvik/zorvik-spi-host \
  /usr/lib/zorvik/plugins/gif.spi /usr/share/man/man1/zorvik-cli.1.gz \
  /usr/share/bash-completion/completions/zorvik-cli /usr/share/applications/zorvik.desktop \
  /usr/share/metainfo/org.zorvik.Zorvik.metainfo.xml; do
  [ -e "$f" ] || fail "$f is not installed"
done

step "no build folder in the installed files"
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if grep -q -F -e "$out" -e "$root/" "$f"; then fail "$f names the build folder"; fi
done
echo "none of ${#files[@]} paths names $out or $root"

step "zorvik-cli plugins --enable"
home=$work/home
zorvik-cli plugins --enable --home "$home" | tee "$work/plugins.txt"
for line in "World: Susie plug-ins" "Plug-in folder: /usr/lib/zorvik/plugins" \
  "Helper: /usr/libexec/zorvik/zorvik-spi-host"; do
  grep -q -x -F "$line" "$work/plugins.txt" || fail "plugins does not say: $line"
done
grep -q -x "Plug-ins run: helper process (.*system-call filter.*)" "$work/plugins.txt" ||
  fail "the plug-ins do not run in the sandboxed helper"

step "zorvik-cli make reads GIF, TIFF and WebP through the installed plug-ins"
mkdir -p "$work/sheets"
strace -f -qq -e trace=execve -e signal=none -o "$work/strace.txt" \
  zorvik-cli make --home "$home" --out "$work/sheets" --html "$work/pictures"/* \
  > "$work/make.txt" 2> "$work/make.err" || fail "make: $(cat "$work/make.err")"
cat "$work/make.txt"
[ ! -s "$work/make.err" ] || fail "make wrote to stderr: $(cat "$work/make.err")"
[ -s "$work/sheets/THUMB-00000.jpg" ] || fail "no sheet written"
grep -o 'execve("[^"]*"' "$work/strace.txt" | sort | uniq -c
grep -q 'execve("/usr/libexec/zorvik/zorvik-spi-host"' "$work/strace.txt" ||
  fail "the installed helper did not run"

step "a copy of the installed tree under another prefix runs its own helper"
moved=$work/elsewhere/opt
mkdir -p "$moved/bin" "$moved/libexec" "$moved/lib"
cp -a /usr/bin/zorvik-cli "$moved/bin/"
cp -a /usr/libexec/zorvik "$moved/libexec/"
cp -a /usr/lib/zorvik "$moved/lib/"
"$moved/bin/zorvik-cli" plugins --enable --home "$work/home2" > "$work/plugins2.txt"
grep -q -x -F "Plug-in folder: $moved/lib/zorvik/plugins" "$work/plugins2.txt" ||
  fail "the copy names another plug-in folder: $(cat "$work/plugins2.txt")"
rm -rf "$work/sheets2" && mkdir -p "$work/sheets2"
strace -f -qq -e trace=execve -e signal=none -o "$work/strace2.txt" \
  "$moved/bin/zorvik-cli" make --home "$work/home2" --out "$work/sheets2" "$work/pictures"/* \
  > /dev/null 2> "$work/make2.err" || fail "make of the copy: $(cat "$work/make2.err")"
grep -o 'execve("[^"]*"' "$work/strace2.txt" | sort | uniq -c
grep -q "execve(\"$moved/libexec/zorvik/zorvik-spi-host\"" "$work/strace2.txt" ||
  fail "the copy did not run its own helper"
if grep -q 'execve("/usr/libexec/' "$work/strace2.txt"; then fail "the copy ran the system's helper"; fi

step "man zorvik-cli"
MANPAGER=cat MANWIDTH=80 man --warnings zorvik-cli > "$work/man.txt" 2> "$work/man.err" ||
  fail "man zorvik-cli: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man zorvik-cli warns: $(cat "$work/man.err")"
grep -q "zorvik-cli - make contact sheets" "$work/man.txt" || fail "man zorvik-cli shows no page"
sed -n '/^COPYRIGHT/,$p' "$work/man.txt"

step "bash completion, loaded on demand"
completion=$(bash -c 'source /usr/share/bash-completion/bash_completion
  _completion_loader zorvik-cli
  complete -p zorvik-cli
  COMP_WORDS=(zorvik-cli make --dry); COMP_CWORD=2; _zorvik_cli; echo "${COMPREPLY[*]}"')
echo "$completion"
[[ $completion == *"-F _zorvik_cli zorvik-cli"* && $completion == *--dry-run ]] ||
  fail "the bash completion of zorvik-cli does not load"

step "desktop-file-validate, appstreamcli validate"
valid=$(desktop-file-validate /usr/share/applications/zorvik.desktop 2>&1) ||
  fail "desktop-file-validate: $valid"
[ -z "$valid" ] || fail "desktop-file-validate: $valid"
appstreamcli validate --no-net /usr/share/metainfo/org.zorvik.Zorvik.metainfo.xml ||
  fail "appstreamcli validate"

step "zorvik --version (no display)"
env -u DISPLAY -u WAYLAND_DISPLAY zorvik --version

step "apt-get purge"
$SUDO apt-get purge -y -q zorvik zorvik-cli
for package in zorvik zorvik-cli; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q -v "not-installed"; then
    fail "$package is still known to dpkg: $(dpkg-query -W -f='${Status}' "$package")"
  fi
done
left=()
for f in "${files[@]}"; do
  [ "$f" = /. ] && continue
  # A folder that another installed package owns too stays (/usr/bin, /usr/share/man/man1, ...).
  if [ -d "$f" ] && [ ! -L "$f" ] && dpkg-query -S "$f" >/dev/null 2>&1; then continue; fi
  if [ -e "$f" ] || [ -L "$f" ]; then left+=("$f"); fi
done
[ ${#left[@]} -eq 0 ] || fail "left after purge: ${left[*]}"
echo "purged: none of the ${#files[@]} paths of the packages is left (but folders other packages own)"

printf '\ncheck-deb: all checks passed\n'
