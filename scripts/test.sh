#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless; then the suite runs again under
# AddressSanitizer and UndefinedBehaviorSanitizer (QUORVEL_SANITIZERS=0 skips that run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
# The tests labelled "server" run the database tests again on a throw-away PostgreSQL cluster.
server_dir="$(mktemp -d /tmp/quorvel-test-server.XXXXXX)"
trap 'bash scripts/test-server.sh stop "$server_dir"' EXIT
QUORVEL_TEST_DATABASE_URL="$(bash scripts/test-server.sh start "$server_dir")"
export QUORVEL_TEST_DATABASE_URL
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 900)

if [[ "${QUORVEL_SANITIZERS:-1}" != 0 ]]; then
  # -O1 with line tables only: reports name file and line, and the build costs far less than -O2 -g.
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" \
        -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_TOOLS=OFF >/dev/null
  cmake --build build-sanitize --parallel "$jobs"
  # Qt and fontconfig keep some memory until exit on purpose; leaks are not what this run checks.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The package test checks the release build's .deb; the sanitized build is never packaged.
  (cd build-sanitize && ctest --output-on-failure --parallel "$jobs" --timeout 1800 -E package_contents)
fi
