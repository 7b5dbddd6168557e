#!/usr/bin/env bash
# Checks that the C++ lines changed on this branch follow .clang-format. Only what the branch
# changed is checked (the tree as a whole predates the check), compared with the point where the
# branch left main:
#   QUORVEL_FORMAT_BASE=<commit>  compare with that commit instead;
#   no such point (main itself, a shallow clone without main): nothing to check.
# To fix what it reports: git clang-format "$(git merge-base HEAD main)"
set -euo pipefail
cd "$(dirname "$0")/.."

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
if [[ "$(git rev-parse "$base")" == "$(git rev-parse HEAD)" ]] && git diff --quiet HEAD; then
  echo "check-format: no change since main, nothing to check"
  exit 0
fi

formatter="$(command -v clang-format || command -v clang-format-14 || true)"
if [[ -z "$formatter" ]]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h')
if ((${#files[@]} == 0)); then
  echo "check-format: no C++ file changed since $(git rev-parse --short "$base"), nothing to check"
  exit 0
fi
# git clang-format looks only at the changed lines of these files.
diff="$(git clang-format --binary "$formatter" --diff --quiet "$base" -- "${files[@]}" || true)"
if [[ -n "$diff" && "$diff" != "no modified files to format" && "$diff" != *"did not modify any files"* ]]; then
  echo "$diff"
  echo "check-format: the lines above do not follow .clang-format; fix them with:" >&2
  echo "  git clang-format $(git rev-parse --short "$base")" >&2
  exit 1
fi
echo "check-format: ${#files[@]} changed C++ files checked since $(git rev-parse --short "$base")"
