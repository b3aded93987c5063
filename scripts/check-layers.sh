#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a file of src/ includes a header of a layer its own layer may not use (the table of
# docs/architecture.md, "Layers"), or a Qt or CLI11 header outside the one front end that uses
# it. A project include names its layer first ("reading/Spiload.h"); "zorvik/spi.h" is the
# plug-in interface of include/.
set -euo pipefail
cd "$(dirname "$0")/../src"

# The layers each layer may include besides its own.
declare -A allowed=(
  [platform]=""
  [png]="platform"
  [reading]="platform png zorvik"
  [sheets]="platform reading"
  [app]="platform reading sheets"
  [picturelist]="platform sheets"
  [spihost]="platform reading zorvik"
  [plugins]="platform png reading zorvik"
  [cli]="platform png reading sheets app picturelist"
  [gui]="platform png reading sheets app picturelist"
)

failed=0
for dir in */; do
  layer=${dir%/}
  if [[ ! -v allowed[$layer] ]]; then
    echo "src/$layer: a layer the table does not know; add it to scripts/check-layers.sh" >&2
    failed=1
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^\s*#\s*include\s*"([^/"]+)\/.*/\1/' <<<"$text")
    [[ $target == "$layer" || " ${allowed[$layer]} " == *" $target "* ]] && continue
    echo "src/$file:$line: layer $layer may not include $target ($text)" >&2
    failed=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^\s*#\s*include\s*"[^"/]+/' "$layer" || true)
  # Libraries of one front end only.
  for pattern in 'Q[A-Za-z]*>' 'CLI/'; do
    owner=gui
    [[ $pattern == CLI/ ]] && owner=cli
    [[ $layer == "$owner" ]] && continue
    while IFS= read -r hit; do
      echo "src/$hit: only $owner includes this library" >&2
      failed=1
    done < <(grep -rnE --include='*.h' --include='*.cpp' "^\s*#\s*include\s*<$pattern" "$layer" || true)
  done
done
if ((failed)); then
  echo "Layer rule broken in src/ (see docs/architecture.md, Layers)." >&2
  exit 1
fi
echo "Every file of src/ includes only the layers its own may use."
