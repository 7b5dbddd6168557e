#!/usr/bin/env bash
# Checks that the C++ lines changed on this branch follow .clang-format. Only what the branch
# changed is checked (the tree as a whole predates the check), compared with the point where the
# branch left main; a file that moved is compared with its old self, so moving it checks nothing.
#   QUORVEL_FORMAT_BASE=<commit>  compare with that commit instead;
#   no such point (main itself, a shallow clone without main): nothing to check.
#   --fix                         reformat exactly those lines in place.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
[[ "${1:-}" == "--fix" ]] && fix=1

if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format: not a git checkout, nothing to check"
  exit 0
fi

base="${QUORVEL_FORMAT_BASE:-}"
if [[ -z "$base" ]]; then
  for candidate in origin/main main; do
    if git rev-parse --verify --quiet "$candidate^{commit}" >/dev/null; then
      base="$(git merge-base HEAD "$candidate" 2>/dev/null || true)"
      [[ -n "$base" ]] && break
    fi
  done
fi
if [[ -z "$base" ]]; then
  echo "check-format: no merge base with main found, nothing to check"
  exit 0
fi

formatter="$(command -v clang-format || command -v clang-format-14 || true)"
if [[ -z "$formatter" ]]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# file -> its changed line ranges ("--lines=a:b" arguments), from a zero-context diff that follows
# renames. The working tree is compared, so uncommitted changes count too.
declare -A ranges=()
file=""
while IFS= read -r line; do
  if [[ "$line" == "+++ b/"* ]]; then
    file="${line#+++ b/}"
  elif [[ "$line" =~ ^@@\ -[0-9,]+\ \+([0-9]+)(,([0-9]+))?\ @@ ]]; then
    start="${BASH_REMATCH[1]}"
    count="${BASH_REMATCH[3]:-1}"
    ((count > 0)) || continue
    ranges["$file"]+=" --lines=$start:$((start + count - 1))"
  fi
done < <(git diff -M -U0 --no-color --no-ext-diff --diff-filter=ACMR "$base" -- '*.cpp' '*.h')

if ((${#ranges[@]} == 0)); then
  echo "check-format: no C++ line changed since $(git rev-parse --short "$base"), nothing to check"
  exit 0
fi

failed=0
for f in "${!ranges[@]}"; do
  # shellcheck disable=SC2086 # the ranges are separate arguments
  if ((fix)); then
    "$formatter" -i ${ranges[$f]} "$f"
  elif ! "$formatter" --dry-run --Werror ${ranges[$f]} "$f"; then
    failed=1
  fi
done
if ((failed)); then
  echo "check-format: the lines above do not follow .clang-format; fix them with:" >&2
  echo "  bash scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: the changed lines of ${#ranges[@]} C++ files since $(git rev-parse --short "$base") follow .clang-format"
