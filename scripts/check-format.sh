#!/usr/bin/env bash
# Checks that every C++ file of the tree follows .clang-format, and fails on the first file that
# does not (it lists them all). The working tree is checked, so uncommitted changes count too.
#   --fix   reformat every C++ file in place.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
[[ "${1:-}" == "--fix" ]] && fix=1

formatter="$(command -v clang-format || command -v clang-format-14 || true)"
if [[ -z "$formatter" ]]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# Tracked files and new ones not yet added; a clone outside git checks what it has on disk.
if git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' \
                         | while IFS= read -r f; do [[ -f "$f" ]] && printf '%s\n' "$f"; done)
else
  mapfile -t files < <(find src tests bench tools -name '*.cpp' -o -name '*.h' 2>/dev/null)
fi
if ((${#files[@]} == 0)); then
  echo "check-format: no C++ file found" >&2
  exit 1
fi

if ((fix)); then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$formatter" -i
  echo "check-format: ${#files[@]} C++ files formatted"
  exit 0
fi

offending="$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$formatter" --dry-run 2>&1 \
               | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' \
               | sort -u)"
if [[ -n "$offending" ]]; then
  echo "check-format: these files do not follow .clang-format:" >&2
  printf '  %s\n' $offending >&2
  echo "fix them with: bash scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: all ${#files[@]} C++ files follow .clang-format"
