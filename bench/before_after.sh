#!/usr/bin/env bash
# Before and after, in one run on one machine: builds the screen benchmark against an older tree of
# the application (BASE, default: where this branch left main) with this bench on top, and against
# this tree; then runs every case on the same data files, alternating before and after, ROUNDS
# times, one process per run (so each has its own peak memory), and prints a Markdown table of the
# medians with their spread and the load average during the runs.
#
#   bench/before_after.sh                     # everything (an hour or more on 2 cores)
#   CASES="sale inventory-open" ROUNDS=3 bench/before_after.sh
#
# Data: DATA (default /tmp/quorvel-bench) holds full.db, small.db and catalogue100k.db, made with
# build/quorvel-bench-data when missing (the commands of bench/README.md).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
base=${BASE:-$(git -C "$here" merge-base HEAD main)}
rounds=${ROUNDS:-5}
data=${DATA:-/tmp/quorvel-bench}
results=${RESULTS:-$here/build/before_after.jsonl}
before=$here/build-before
# The older run of the ten-year PDF rendered 11,148 pages at 16 GB: it runs once, under this limit
# (a pharmacy PC's memory), and its failure is the figure.
before_memory_kib=${BEFORE_MEMORY_KIB:-6291456}

echo "before: $(git -C "$here" log -1 --format='%h %s' "$base")" >&2
echo "after:  $(git -C "$here" log -1 --format='%h %s' HEAD) (+ working tree)" >&2

# ---- builds ----
# The older tree sits in build-before/ as src/, assets/ and CMakeLists.txt, built in
# build-before/build, the same relative paths as any checkout: ccache serves what is unchanged.
mkdir -p "$before"
rm -rf "$before/src" "$before/assets" "$before/bench"
git -C "$here" archive "$base" src assets CMakeLists.txt | tar -x -C "$before"
cp -r "$here/bench" "$before/bench"
cmake -S "$before" -B "$before/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DQUORVEL_BUILD_TOOLS=OFF -DQUORVEL_BENCH_BASELINE=ON >/dev/null
ninja -C "$before/build" -j 2 screen_bench >&2
ninja -C "$here/build" -j 2 screen_bench quorvel-bench-data >&2

# ---- data ----
mkdir -p "$data"
gen() { [ -f "$data/$1" ] || "$here/build/quorvel-bench-data" "$data/$1" "${@:2}" --today 2026-12-15 >&2; }
gen full.db --size full --seed 20240601
gen small.db --size small
gen catalogue100k.db --size small --drugs 100000

# ---- runs ----
# case, data file, inner repetitions
all_cases="
inventory-open catalogue100k.db 1
inventory-keystroke catalogue100k.db 3
plain-keystroke catalogue100k.db 3
inventory-open full.db 1
sale small.db 5
sale full.db 5
sale catalogue100k.db 5
pl-1y full.db 5
best-1y full.db 5
today full.db 5
xlsx-tiny full.db 1
xlsx-first full.db 1
xlsx-year full.db 1
xlsx-all full.db 1
pdf-tiny full.db 1
pdf-year full.db 1
pdf-all full.db 1
idle full.db 5
"
wanted=${CASES:-}
: >"$results"
run_one() { # side binary case db repeat
    local side=$1 bin=$2 name=$3 db=$4 repeat=$5 load out status=0
    load=$(cut -d' ' -f1 /proc/loadavg)
    if [ "$side" = before ] && [ "$name" = pdf-all ]; then
        out=$( (ulimit -v "$before_memory_kib"; timeout 1200 "$bin" --db "$data/$db" --case "$name" --repeat "$repeat") 2>/dev/null) || status=$?
    else
        out=$(timeout 3600 "$bin" --db "$data/$db" --case "$name" --repeat "$repeat" 2>/dev/null) || status=$?
    fi
    if [ -z "$out" ]; then
        out="{\"case\":\"$name\",\"failed\":$status}"
    fi
    echo "{\"side\":\"$side\",\"db\":\"$db\",\"load\":$load,\"result\":$out}" >>"$results"
    echo "$side $name $db load $load: $out" >&2
}
while read -r name db repeat; do
    [ -z "$name" ] && continue
    if [ -n "$wanted" ] && ! grep -qw -- "$name" <<<"$wanted"; then continue; fi
    n=$rounds
    # The slow old exports run fewer times; the older ten-year PDF once (see above).
    case "$name" in pdf-year | xlsx-all) n=$((rounds < 3 ? rounds : 3)) ;; pdf-all) n=1 ;; esac
    for ((i = 0; i < n; i++)); do
        run_one before "$before/build/bench/screen_bench" "$name" "$db" "$repeat"
        run_one after "$here/build/bench/screen_bench" "$name" "$db" "$repeat"
    done
done <<<"$all_cases"

/usr/bin/python3 "$here/bench/before_after_table.py" "$results"
