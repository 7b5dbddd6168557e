#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the application's sources (src/, with the headers
# they include) and the developer tools, using the compile commands of a configured and built folder
# (default build/: its generated moc files are needed). Fails on any finding. The tests and
# benchmarks are left out: they are run, under the sanitizers too, and the check would double CI's
# time on two processors.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tidy="$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)"
if [[ -z "$tidy" || ! -f "$build/compile_commands.json" ]]; then
  echo "check-tidy: needs clang-tidy (scripts/install-deps.sh) and a built $build/" >&2
  exit 1
fi
# clang cannot read GCC's precompiled headers: the commands go to clang without them (the headers
# they stand for are included by each file anyway).
commands="$(mktemp -d /tmp/quorvel-tidy.XXXXXX)"
trap 'rm -rf "$commands"' EXIT
count="$(python3 - "$build/compile_commands.json" "$commands/compile_commands.json" <<'PY'
import json, os, re, sys
entries = json.load(open(sys.argv[1]))
for e in entries:
    e["command"] = re.sub(r" -Winvalid-pch| -include \S*cmake_pch\.hxx", "", e["command"])
def checked(entry):
    relative = os.path.relpath(os.path.join(entry["directory"], entry["file"]), os.getcwd())
    return "_autogen/" not in relative and relative.startswith(("src/", "tools/"))
kept = [e for e in entries if checked(e)]
json.dump(kept, open(sys.argv[2], "w"))
print(len(kept))
PY
)"
log="$commands/tidy.log"
status=0
"$tidy" -p "$commands" -quiet -j "${QUORVEL_JOBS:-$(nproc)}" >"$log" 2>&1 || status=$?
findings="$(grep -E '(warning|error): ' "$log" | sort -u || true)"
if ((status)) || [[ -n "$findings" ]]; then
  grep -vE '^[0-9]+ warnings? generated|^Suppressed|^Use -header-filter|^clang-tidy-14 |^Running clang-tidy' "$log" >&2 || true
  echo "check-tidy: clang-tidy found the faults above" >&2
  exit 1
fi
echo "check-tidy: clang-tidy found nothing in $count files"
