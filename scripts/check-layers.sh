#!/usr/bin/env bash
# Checks the layer table of docs/ARCHITECTURE.md: every #include "folder/..." of a file under src/
# names a folder its layer may use. Fails on the first breach (it lists them all).
set -euo pipefail
cd "$(dirname "$0")/.."

core="util platform database documents services logic"
# What each layer may include besides itself. platform/gui is the Qt side of platform's seams.
declare -A allowed=(
  [util]=""
  [platform]="util"
  [database]="util"
  [documents]="database platform util"
  [services]="documents database platform util"
  [logic]="services documents database platform util"
  [config]="util"
  [widgets]="config $core"
  [platform/gui]="config widgets $core"
  [views]="config widgets platform/gui $core"
)

layer_of() { # src-relative path -> layer
  case "$1" in
    platform/gui/*) echo platform/gui ;;
    */*) echo "${1%%/*}" ;;
    *) echo main ;;
  esac
}

breaches=()
checked=0
while IFS= read -r file; do
  rel="${file#src/}"
  layer="$(layer_of "$rel")"
  [[ "$layer" == main ]] && continue # main.cpp assembles everything
  if [[ -z "${allowed[$layer]+set}" ]]; then
    breaches+=("$file: folder '$layer' has no row in the layer table")
    continue
  fi
  checked=$((checked + 1))
  while IFS=: read -r line target; do
    used="$(layer_of "$target")"
    [[ "$used" == "$layer" || "$used" == main ]] && continue
    [[ " ${allowed[$layer]} " == *" $used "* ]] && continue
    breaches+=("$file:$line: $layer may not include $target")
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$file" \
             | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true)
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

if ((${#breaches[@]})); then
  echo "check-layers: includes across the layer table (docs/ARCHITECTURE.md):" >&2
  printf '  %s\n' "${breaches[@]}" >&2
  exit 1
fi
echo "check-layers: the includes of all $checked files under src/ keep to the layer table"
