#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. With QUORVEL_SANITIZERS=1 the
# suite then runs again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 900)

if [[ "${QUORVEL_SANITIZERS:-0}" != 0 ]]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON \
        -DQUORVEL_BUILD_BENCH=OFF >/dev/null
  cmake --build build-sanitize --parallel "$jobs"
  # Qt and fontconfig keep some memory until exit on purpose; leaks are not what this run checks.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-sanitize && ctest --output-on-failure --parallel "$jobs" --timeout 1800)
fi
